/*
 * Builds the metrics as one string in the Prometheus text format, from the program's current
 * state. A single-use writer goes through the families in a fixed order, appending to one shared
 * buffer: first the program and its port, then the units on the line. Unit readings are taken from
 * the status fields' texts, so a text that does not parse or match gives no sample. A silent unit
 * keeps its up and last-reply samples, but its readings are left out so that old values do not
 * pass for current ones.
 */
#include "core/metrics_text.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <span>
#include <vector>

#include "state/fields.h"
#include "state/outside_events.h"

#ifndef ZELTRA_VERSION
// Used when the build defines no version, so that the build_info sample still has its label.
#define ZELTRA_VERSION "unknown"
#endif

namespace zeltra {

namespace {

struct Label {
  // Only a view: it must point at text that outlives the label, as the literals used here do. The
  // value is an owned string.
  std::string_view name;
  std::string value;
};

// One metric family: its HELP and TYPE lines, then its samples.
class Family {
 public:
  Family(std::string& out, std::string_view name, std::string_view type, std::string_view help)
      : out_(out), name_(name) {
    // The header is written on construction, even if no sample follows. A family's samples must
    // all be written before the next Family is made: both append to the same string, and late
    // samples would land under the wrong header.
    out_.append("# HELP ").append(name).append(" ").append(help).append("\n");
    out_.append("# TYPE ").append(name).append(" ").append(type).append("\n");
  }
  void sample(const std::vector<Label>& labels, std::string_view value) {
    out_.append(name_);
    if (!labels.empty()) {
      out_ += '{';
      for (std::size_t i = 0; i < labels.size(); ++i) {
        if (i > 0) out_ += ',';
        out_.append(labels[i].name).append("=\"");
        for (char c : labels[i].value) {
          // A quote or backslash gets a backslash before it and a newline becomes a backslash and
          // an n, so that a value cannot end its quotes or its line early.
          if (c == '\\' || c == '"') out_ += '\\';
          if (c == '\n') {
            out_ += "\\n";
            continue;
          }
          out_ += c;
        }
        out_ += '"';
      }
      out_ += '}';
    }
    out_.append(" ").append(value).append("\n");
  }
  void sample(const std::vector<Label>& labels, uint64_t value) {
    sample(labels, std::to_string(value));
  }

 private:
  std::string& out_;
  std::string_view name_;
};

std::string number(double v) {
  char text[32];
  // Ten significant digits, without trailing zeros: 14250.50 gives "14250.5".
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

// A field's text as a number; false for "N/A", the placeholders and anything else.
bool field_number(const FieldDesc& f, double& v) {
  std::string text(value_text(f));
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  char* end = nullptr;
  v = std::strtod(text.c_str(), &end);
  // The whole trimmed text must parse: "12.5 " gives 12.5, while "12.5C" stops at the C and is
  // refused. v has been overwritten even then, so callers may use it only after true.
  return end != text.c_str() && *end == '\0';
}

// Only trailing blanks are ignored: "ON  " equals "ON", but " ON" does not.
bool is_text(const FieldDesc& f, std::string_view t) {
  std::string_view v = value_text(f);
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  return v == t;
}

// A monitor or operating value read as a number, by entry and the label value that names it.
struct ValueEntry {
  int entry;
  std::string_view label_value;
};

// Entry numbers depend on the kind of unit: entry 6 is XVA on the switch unit but UCT on a
// transceiver, so each kind needs its own list.
constexpr ValueEntry kSwitchVoltages[] = {{6, "XVA"}, {7, "XVB"}, {8, "5V"}, {9, "32V"}};
constexpr ValueEntry kUnitTemperatures[] = {{6, "UCT"}, {7, "DCT"}, {8, "HPT"}};
constexpr ValueEntry kUnitVoltages[] = {
    {9, "USV"}, {10, "UVV"}, {11, "DCV"}, {12, "DVV"}, {13, "TIV"}};
constexpr ValueEntry kFrequencies[] = {{0, "up"}, {3, "down"}};
constexpr ValueEntry kAttenuations[] = {{2, "up"}, {4, "down"}};

class Writer {
 public:
  explicit Writer(Program& p) : p_(p), units_(units_on_line(p)) {}

  std::string text() {
    program_families();
    unit_families();
    // The buffer is moved out, so a Writer can give its text only once.
    return std::move(out_);
  }

 private:
  std::vector<Label> unit_labels(Unit u) {
    return {{"unit", metrics_unit_name(u)}, {"port", port_name(p_)}, {"address", unit_address(p_, u)}};
  }
  // Takes the labels by value and returns them with one more, so calls can be nested to add
  // several.
  std::vector<Label> with(std::vector<Label> labels, std::string_view name, std::string value) {
    labels.push_back({name, std::move(value)});
    return labels;
  }
  bool live(Unit u) const { return p_.link.no_comm[u] == 0; }

  void counter(std::string_view name, std::string_view help, uint64_t value) {
    Family(out_, name, "counter", help).sample({{"port", port_name(p_)}}, value);
  }

  void program_families() {
    const OutsideCounters& c = p_.outside.counters;
    Family(out_, "zeltra_build_info", "gauge", "The program's version; always 1.")
        .sample({{"version", ZELTRA_VERSION}}, "1");
    Family(out_, "zeltra_port_up", "gauge",
           "1 while the serial port is open, 0 while its device is lost.")
        .sample({{"port", port_name(p_)}}, p_.platform.serial().connected() ? "1" : "0");
    counter("zeltra_frames_sent_total", "Command frames sent to the equipment.", c.frames_sent);
    counter("zeltra_replies_received_total", "Replies received from the equipment.",
            c.replies_received);
    counter("zeltra_reply_timeouts_total", "Commands whose reply did not come in time.",
            c.reply_timeouts);
    counter("zeltra_replies_garbled_total",
            "Replies without the form their command's reply has, taken as error replies.",
            c.replies_garbled);
    counter("zeltra_fault_records_total", "Fault records written to the fault log.",
            c.fault_records);
    // Without a journal the count is given as 0, so the family keeps its sample.
    counter("zeltra_journal_messages_dropped_total",
            "System journal messages dropped because the log socket did not take them.",
            p_.outside.journal ? p_.outside.journal->dropped() : 0);
  }

  void unit_families() {
    Family up(out_, "zeltra_unit_up", "gauge",
              "1 while the unit answers, 0 from its first unanswered command until it "
              "identifies itself again.");
    for (Unit u : units_) up.sample(unit_labels(u), live(u) ? "1" : "0");

    Family last(out_, "zeltra_unit_last_reply_timestamp_seconds", "gauge",
                "Time of the unit's last reply (seconds since 1970).");
    for (Unit u : units_) {
      const int64_t ms = p_.outside.last_reply_unix_ms[u];
      if (ms == 0) continue;
      char seconds[32];
      // Printed from the integer: 1700000000042 ms gives "1700000000.042". The ten digits that
      // number() keeps would lose the milliseconds.
      std::snprintf(seconds, sizeof seconds, "%" PRId64 ".%03d", ms / 1000, static_cast<int>(ms % 1000));
      last.sample(unit_labels(u), seconds);
    }

    faults();
    values("zeltra_temperature_celsius", "Transceiver temperatures.", "sensor",
           {}, kUnitTemperatures);
    values("zeltra_voltage_volts", "Monitored voltages.", "monitor", kSwitchVoltages,
           kUnitVoltages);
    values("zeltra_frequency_megahertz", "Up- and down-converter frequencies.", "converter",
           {}, kFrequencies);
    values("zeltra_attenuation_decibels", "Up- and down-converter attenuations.", "converter",
           {}, kAttenuations);
    selected_preselect();
    transmitter();
    switch_paths();
  }

  void faults() {
    Family f(out_, "zeltra_fault", "gauge",
             "1 while the fault is read as present (FLT), 0 when it is not (OK, or OK* "
             "before F6); absent for N/A.");
    for (Unit u : units_) {
      if (!live(u)) continue;
      auto one = [&](int entry) {
        const FieldDesc& d = status_field(p_, u, entry);
        // A null v stands for text that is none of the three, and the fault then gets no sample.
        const char* v = is_text(d, "FLT") ? "1" : is_text(d, "OK") || is_text(d, "OK*") ? "0" : nullptr;
        if (v != nullptr) f.sample(with(unit_labels(u), "code", field_name(d)), v);
      };
      const EntryRange flags = fault_entries(u);
      for (int e = flags.first; e <= flags.last; ++e) one(e);
    }
  }

  void values(std::string_view name, std::string_view help, std::string_view label,
              std::span<const ValueEntry> switch_entries, std::span<const ValueEntry> unit_entries) {
    Family f(out_, name, "gauge", help);
    for (Unit u : units_) {
      if (!live(u)) continue;
      // An empty list, as the switch unit has for temperatures, gives that unit no samples.
      for (const ValueEntry& e : u == Unit::Switch ? switch_entries : unit_entries) {
        double v = 0;
        if (field_number(status_field(p_, u, e.entry), v))
          f.sample(with(unit_labels(u), label, std::string(e.label_value)), number(v));
      }
    }
  }

  void selected_preselect() {
    Family f(out_, "zeltra_preselect_selected", "gauge",
             "The transceiver's selected pre-select, 1 to 3; 0 for none.");
    for (Unit u : units_) {
      if (u == Unit::Switch || !live(u)) continue;
      const FieldDesc& d = status_field(p_, u, 5);
      double v = 0;
      // Tested before the number, because "NONE" does not parse and would otherwise give no
      // sample; "2   " takes the other branch and gives 2.
      if (is_text(d, "NONE")) {
        f.sample(unit_labels(u), "0");
      } else if (field_number(d, v)) {
        f.sample(unit_labels(u), number(v));
      }
    }
  }

  void transmitter() {
    Family f(out_, "zeltra_transmitter_state", "gauge",
             "The transmitter's state (RF): 1 for the state it is in, 0 for the others.");
    for (Unit u : units_) {
      if (u == Unit::Switch || !live(u)) continue;
      const FieldDesc& d = status_field(p_, u, 1);
      // Without this check, blank or unknown text would give three zeros, a transmitter in no
      // state at all. With "WRM" the samples are OFF 0, WRM 1, ON 0.
      if (!is_text(d, "ON") && !is_text(d, "OFF") && !is_text(d, "WRM")) continue;
      for (const char* state : {"OFF", "WRM", "ON"})
        f.sample(with(unit_labels(u), "state", state), is_text(d, state) ? "1" : "0");
    }
  }

  void switch_paths() {
    struct Path {
      const char* name;
      int selection;  // status entry: "A" or "B"
      int mode;       // status entry: "AUTO" or "MAN"
    };
    static constexpr Path kPaths[] = {{"uplink", 0, 1}, {"downlink", 2, 3}};
    // Both families need a redundant set-up and an answering switch unit; otherwise only their
    // headers are written.
    const bool shown = redundant(p_) && live(Unit::Switch);
    {
      Family f(out_, "zeltra_switch_path_unit", "gauge",
               "The transceiver that the switch unit connects to the path: 1 for it, 0 for "
               "the other.");
      for (const Path& path : kPaths) {
        const FieldDesc& d = status_field(p_, Unit::Switch, path.selection);
        if (!shown || (!is_text(d, "A") && !is_text(d, "B"))) continue;
        // An uplink selection of "B" gives 0 for unit A and 1 for unit B. The "to" label uses the
        // same names as the "unit" label elsewhere, so the two can be matched.
        for (const char* to : {"A", "B"}) {
          f.sample(with(with(unit_labels(Unit::Switch), "path", path.name), "to",
                        metrics_unit_name(to[0] == 'A' ? Unit::A : Unit::B)),
                   is_text(d, to) ? "1" : "0");
        }
      }
    }
    Family f(out_, "zeltra_switch_path_auto", "gauge",
             "1 while the switch unit switches the path itself (AUTO), 0 for MAN.");
    for (const Path& path : kPaths) {
      const FieldDesc& d = status_field(p_, Unit::Switch, path.mode);
      // The mode is checked apart from the selection, so a path whose selection is unreadable can
      // still report its mode.
      if (shown && (is_text(d, "AUTO") || is_text(d, "MAN")))
        f.sample(with(unit_labels(Unit::Switch), "path", path.name),
                 is_text(d, "AUTO") ? "1" : "0");
    }
  }

  Program& p_;
  // A view of the list taken at construction; the Writer does not own the units it goes through.
  std::span<const Unit> units_;
  std::string out_;
};

}  // namespace

std::string metrics_text(Program& p) { return Writer(p).text(); }

}  // namespace zeltra
