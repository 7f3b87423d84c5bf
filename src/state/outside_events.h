#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "state/program.h"

namespace zeltra {

// The program's hooks into the metrics file and the system journal: one call at each place
// where the program does what it reports. Without ZELTRA_METRICS and ZELTRA_SYSLOG they
// only count.

// The metrics labels of a unit: "swu", "a", "b"; and its name in the journal, as the fault
// log names it: "SWU", "Unit A", "Unit B".
const char* metrics_unit_name(Unit unit);
const char* journal_unit_name(Unit unit);
// "COM1" … "COM4", the port of the settings.
std::string port_name(const Program& p);
// The unit's address as the program sends it (its comm/util address text, trimmed).
std::string unit_address(Program& p, Unit unit);
// A field's value text without its leading and trailing blanks.
std::string trimmed_value(const FieldDesc& f);
// A field's label as a name: "UCF = " gives "UCF", " 5V = " gives "5V".
std::string field_name(const FieldDesc& f);

// Hands one message to the journal (nothing without one). `priority` is a LOG_* level.
void journal(Program& p, int priority, const std::string& text);
// `key=value`, the value quoted when it holds a blank, a quote or an equals sign, with
// quotes, backslashes and bytes outside printable ASCII escaped.
std::string journal_field(std::string_view key, std::string_view value);
// A message: the event's word, then the fields, blank-separated, and the port last.
std::string event_text(const Program& p, std::string_view event,
                       std::initializer_list<std::string> fields);

void note_frame_sent(Program& p);
void note_reply_received(Program& p);
void note_reply_timeout(Program& p);
// A poll's reply to `unit`, in the form its decoder reads (an error reply included).
void note_unit_reply(Program& p, Unit unit);
// A poll's reply without that form: taken as an error reply.
void note_garbled_reply(Program& p);
// A fault record added for `unit` (the status entry of its flag).
void note_fault_recorded(Program& p, Unit unit, int entry, std::string_view fault_text);
// Before F6 clears the fault marks: every mark that it clears.
void note_fault_marks_cleared(Program& p);
// The setting in the selected field has gone out: `old_value` was shown before the edit.
void note_setting_sent(Program& p, Unit unit, std::string_view old_value,
                       std::string_view new_value);
// Its outcome: "OK", "LOCK", "ERR" or "NO ANSWER"; only the first one counts.
void note_setting_outcome(Program& p, std::string_view outcome);
// An acquisition of `unit` starts, and ends with `outcome` ("found", "failed",
// "stopped", "refused"); `found` holds what it found ("address=1 baud=9600 parity=EV").
void note_acquisition_started(Program& p, Unit unit);
void note_acquisition_outcome(Program& p, Unit unit, std::string_view outcome,
                              std::string_view found = {});
// A status-page poll cycle has ended: the metrics file is due.
void note_status_cycle_end(Program& p);

}  // namespace zeltra
