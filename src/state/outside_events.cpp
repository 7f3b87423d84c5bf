/*
 * Turns what the program does into counter increments and journal messages. The hooks update
 * p.outside, and those that report an event build one line with event_text and journal_field and
 * pass it to journal, which drops it when there is no journal. Counters and the metrics_due flag
 * are kept up either way. A setting spans two calls: its details are stored when it is sent and
 * reported with its first outcome.
 */
#include "state/outside_events.h"

#include <syslog.h>

#include <ctime>

#include "platform/traffic_text.h"
#include "state/fields.h"

namespace zeltra {

namespace {

std::string_view trimmed(std::string_view t) {
  const auto first = t.find_first_not_of(' ');
  // Text of blanks alone has no first character to keep; substr from npos would throw, so it ends
  // here as an empty view.
  if (first == std::string_view::npos) return {};
  // For "  AB " first is 2 and the last non-blank is 3, so the length is 3 - 2 + 1 = 2.
  return t.substr(first, t.find_last_not_of(' ') - first + 1);
}

// Milliseconds since 1970 UTC of the platform's clock (the local time it reports).
int64_t unix_ms_of(Program& p) {
  const DateTime t = p.platform.now();
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  // A negative value lets mktime work out whether daylight saving time applies, as the platform's
  // time does not say.
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm)) * 1000 + t.hundredths * 10;
}

}  // namespace

const char* metrics_unit_name(Unit unit) {
  static constexpr PerUnit<const char*> kNames{{"swu", "a", "b"}};
  return kNames[unit];
}

const char* journal_unit_name(Unit unit) {
  static constexpr PerUnit<const char*> kNames{{"SWU", "Unit A", "Unit B"}};
  return kNames[unit];
}

std::string port_name(const Program& p) {
  std::string name = "COM";
  // com_port counts from 0, so 0 gives "COM1".
  return name.append(std::to_string(p.core.config.com_port + 1));
}

std::string unit_address(Program& p, Unit unit) { return trimmed_value(comm_field(p, unit, 0)); }

std::string trimmed_value(const FieldDesc& f) { return std::string(trimmed(value_text(f))); }

std::string event_text(const Program& p, std::string_view event,
                       std::initializer_list<std::string> fields) {
  std::string text(event);
  for (const std::string& f : fields) text.append(" ").append(f);
  // The port goes last in every message built here, after however many fields the caller gives.
  return text.append(" ").append(journal_field("port", port_name(p)));
}

std::string field_name(const FieldDesc& f) {
  // A view must not be built from a null pointer, so a missing label counts as an empty one.
  std::string_view label = f.label == nullptr ? std::string_view{} : f.label;
  // Without an equals sign find returns npos, and substr then keeps the whole label.
  label = label.substr(0, label.find('='));
  return std::string(trimmed(label));
}

std::string journal_field(std::string_view key, std::string_view value) {
  std::string text = escaped(value);
  // Decided on the raw value, before escaping. An empty value is quoted too, so that key="" still
  // shows a value.
  const bool quote = value.empty() || value.find_first_of(" \"=") != std::string_view::npos;
  std::string out(key);
  out += '=';
  if (quote) out += '"';
  for (char c : text) {
    // Quotes get their backslash here, after escaped has run, so this backslash is not itself
    // escaped: say "hi" comes out as key="say \"hi\"".
    if (c == '"') out += '\\';
    out += c;
  }
  if (quote) out += '"';
  return out;
}

void journal(Program& p, int priority, const std::string& text) {
  if (p.outside.journal) p.outside.journal->post(priority, text);
}

void note_frame_sent(Program& p) { ++p.outside.counters.frames_sent; }

void note_reply_received(Program& p) { ++p.outside.counters.replies_received; }

void note_reply_timeout(Program& p) { ++p.outside.counters.reply_timeouts; }

void note_unit_reply(Program& p, Unit unit) { p.outside.last_reply_unix_ms[unit] = unix_ms_of(p); }

void note_garbled_reply(Program& p) { ++p.outside.counters.replies_garbled; }

// The count and the metrics flag change even without a journal. The code field is the label of the
// flag's status entry, so `entry` must be that entry's index.
void note_fault_recorded(Program& p, Unit unit, int entry, std::string_view fault_text) {
  ++p.outside.counters.fault_records;
  p.outside.metrics_due = true;
  journal(p, LOG_WARNING,
          event_text(p, "fault",
                     {journal_field("unit", journal_unit_name(unit)),
                      journal_field("code", field_name(status_field(p, unit, entry))),
                      journal_field("text", fault_text)}));
}

void note_fault_marks_cleared(Program& p) {
  // Leaves early, as without a journal the walk over all the status fields would have no effect.
  if (!p.outside.journal) return;
  for (Unit unit : kUnits) {
    for (int entry = 0; entry < kStatusEntries; ++entry) {
      const FieldDesc& f = status_field(p, unit, entry);
      // The latched marks are the only record of what is being cleared, so this must run while
      // they are still set.
      if (!f.fault_latched) continue;
      journal(p, LOG_NOTICE,
              event_text(p, "fault-cleared",
                         {journal_field("unit", journal_unit_name(unit)),
                          journal_field("code", field_name(f)),
                          journal_field("flag", value_text(f))}));
    }
  }
}

void note_setting_sent(Program& p, Unit unit, std::string_view old_value,
                       std::string_view new_value) {
  SettingSent& s = p.outside.setting;
  s.pending = true;
  s.unit = unit;
  // The name is taken now because the outcome comes in a later call, when another field may be
  // selected. The values are copied into strings for the same reason. A second setting sent before
  // an outcome replaces the first.
  s.field = field_name(selected_field(p));
  s.old_value = trimmed(old_value);
  s.new_value = trimmed(new_value);
}

void note_setting_outcome(Program& p, std::string_view outcome) {
  SettingSent& s = p.outside.setting;
  if (!s.pending) return;
  // Cleared before reporting, so a later outcome for the same setting finds nothing pending and is
  // ignored.
  s.pending = false;
  journal(p, LOG_NOTICE,
          event_text(p, "setting",
                     {journal_field("unit", journal_unit_name(s.unit)),
                      journal_field("field", s.field), journal_field("old", s.old_value),
                      journal_field("new", s.new_value), journal_field("outcome", outcome)}));
}

void note_acquisition_started(Program& p, Unit unit) {
  journal(p, LOG_NOTICE,
          event_text(p, "acquisition",
                     {journal_field("unit", journal_unit_name(unit)), "outcome=started"}));
}

void note_acquisition_outcome(Program& p, Unit unit, std::string_view outcome,
                              std::string_view found) {
  std::string what = journal_field("outcome", outcome);
  // `found` already consists of key=value fields, so it is added as it stands; journal_field would
  // quote it into a single value. The result reads like outcome=found address=1 baud=9600.
  if (!found.empty()) what.append(" ").append(found);
  journal(p, outcome == "found" ? LOG_NOTICE : LOG_WARNING,
          event_text(p, "acquisition", {journal_field("unit", journal_unit_name(unit)), what}));
}

void note_status_cycle_end(Program& p) { p.outside.metrics_due = true; }

}  // namespace zeltra
