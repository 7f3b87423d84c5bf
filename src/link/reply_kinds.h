#pragma once
#include "link/reply_forms.h"
#include "state/command_codes.h"
#include "state/program.h"

namespace zeltra {

// Everything that follows from what a reply holds: its decoder and the form the decoder
// reads. One row per kind (reply_kinds.cpp), so a new kind cannot be forgotten in one place
// and accepted in another.
struct ReplyKindInfo {
  ReplyKind kind;
  void (*decode)(Program&);  // nullptr: nothing to decode, the reply only unlocks and empties
  ValueForm form;            // a form without a check: any printable text
};

const ReplyKindInfo& reply_kind_info(ReplyKind kind);

}  // namespace zeltra
