#pragma once
#include "state/program.h"

namespace zeltra {

// Handles the reply to a setting command in reply_buffer while its edit is open: the
// value the unit has taken is shown in the selected field with its side effects (other
// fields, the poll schedule, the PC's port), or, for a refusal (a value longer than the
// field, or an error reply), "LOCK" or "ERR" stands for a moment and the field gets its
// text from before the edit back.
void confirm_setting(Program& p);

// The setting command got no answer: the selected field shows its text from before the edit
// again and row 28 says "NO ANSWER <label>" until the next key. Nothing is recorded as a
// fault; the caller ends the edit.
void setting_not_answered(Program& p);

}  // namespace zeltra
