#pragma once
#include <cstdint>
#include <string>

#include "state/program.h"

namespace zeltra {

// The safe edit and the questions before hazardous commands.
//
// An edit of a field shows "EDIT <label>: Enter sends, Esc cancels" on row 28 while it is
// open, and is abandoned as Esc abandons it after kEditTimeoutUs without a key, so polling
// never stops for long. Enter on an edit that moves the traffic path or stops a carrier (the
// switch unit's ULS, DLS, ULM, DLM; a transceiver's RF to OFF or SEL; CLR of a programmed
// pre-select), F9 and Alt-C first ask "<what it does>? Y/N" on row 28: Y goes ahead, any other
// key cancels. ZELTRA_CONFIRM=0 (Platform::confirm_hazardous) sends them at once.
constexpr int64_t kEditTimeoutUs = 30'000'000;
// A key this soon after the banner closed by itself was meant for the banner.
constexpr int64_t kBannerKeyGraceUs = 1'500'000;

// An edit of a field is open (not a terminal list).
bool field_edit_open(const Program& p);

// After anything that may open or end an edit: row 28 follows it, and each key of the edit
// starts its time-out again (`key` true when a key of the edit was just handled).
void follow_edit(Program& p, bool key);

// The open edit has waited kEditTimeoutUs for a key (and no setting is on its way): it is
// abandoned, its question with it. True when it was.
bool abandon_idle_edit(Program& p);

// When abandon_idle_edit will abandon the open edit if no key comes (monotonic); INT64_MAX
// when no edit waits for a key.
int64_t edit_abandon_due_us(const Program& p);

// The question the merged edit asks before it is sent; empty when it goes without one.
std::string edit_question(Program& p);

// Shows the question for `what` (true) when confirmation is on; false when the command
// should go ahead at once.
bool ask_first(Program& p, Question what, const std::string& text);

// A key while a question stands (its first code read; an extended key's scan code is read
// here): Y or y does what was asked, anything else cancels.
void answer_question(Program& p, int code);

// A key that comes within kBannerKeyGraceUs after the banner closed by itself: true when
// it is to be dropped.
bool key_meant_for_banner(Program& p);

}  // namespace zeltra
