#include "screens/fault_log.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"
#include "screens/console.h"
#include "screens/message_line.h"
#include "state/command_codes.h"
#include "state/outside_events.h"
#include "state/program_exit.h"

namespace zeltra {

namespace {

constexpr const char* kKeptFileName = "zeltra.flt.bad";
constexpr std::size_t kLineMax = 128;

constexpr const char* kSwitchTexts[15] = {
    "XVA:  Input Power Unit A",      "XVB:  Input Power Unit B",
    "P05:  Internal +5 volt power",  "P32:  Internal +32 volt power",
    "ULA:  Uplink Fault on Unit A",  "ULB:  Uplink Fault on Unit B",
    "ULS:  Uplink Switch Ambiguity", "DLA:  Downlink Fault on Unit A",
    "DLB:  Downlink Fault on Unit B", "DLS:  Downlink Switch Ambiguity",
    " ", " ", " ", " ", " ",
};

constexpr const char* kUnitTexts[15] = {
    "RST:  Unit experienced a Restart", " UL:  Uplink Fault",
    " DL:  Downlink Fault",             "PS5:  Internal +5 volt power",
    "P12:  Internal +12 volt power",    "HPA:  High Power Amplifier fault",
    "LNA:  Low Noise Amplifier fault",  "ULD:  Up Conv. LO Lock Detect",
    "USV:  UC LO Vt-S Tuning Monitor",  "UVV:  UC LO Vt-V Tuning Monitor",
    "DLD:  Dn Conv. LO Lock Detect",    "DCV:  DC LO Vt-C Tuning Monitor",
    "DVV:  DC LO Vt-V Tuning Monitor",  "ILD:  IF LO Lock Detect",
    "ITM:  IF LO Tuning Monitor",
};

template <std::size_t N>
void copy_cut(char (&dst)[N], std::string_view src) {
  const std::size_t n = src.size() < N - 1 ? src.size() : N - 1;
  if (n > 0) std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

// Inserts a record after the selected entry (the head's next when the head is selected)
// and selects it; true when it went to the end of the list. Throws std::bad_alloc when no
// memory is left.
bool insert_after_selected(FaultLog& log, const FaultRecord& r) {
  auto pos = log.fault_selected_entry;
  pos = pos == log.records.end() ? log.records.begin() : std::next(pos);
  const bool at_end = pos == log.records.end();
  log.fault_selected_entry = log.records.insert(pos, r);
  return at_end;
}

void append_line(std::string& text, const FaultRecord& r) {
  text.append(r.date).append("\t").append(r.time).append("\t");
  text.append(r.equipment).append("\t").append(r.fault_text).append("\n");
}

constexpr const char* kCannotOpen = "Cannot open ZELTRA.FLT for writing";
constexpr const char* kCannotClose = "Cannot close ZELTRA.FLT";
// Lines of a whole-file save are written in pieces of about this size.
constexpr std::size_t kSavePiece = 64 * 1024;

// A byte no record holds: a record's texts come from the clock and from fixed tables, all
// printable ASCII, with tabs between them.
bool is_foreign(unsigned char c) { return (c < 0x20 && c != '\t') || c >= 0x7F; }

// The four texts of a record's line, separated by tabs (a run of tabs counts as one); the
// number found, at most 4.
int fault_fields(std::string_view rest, std::string_view (&fields)[4]) {
  int found = 0;
  for (auto& field : fields) {
    const std::size_t start = rest.find_first_not_of('\t');
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    const std::size_t end = rest.find('\t');
    field = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    ++found;
  }
  return found;
}

bool has_every_field(std::string_view line) {
  std::string_view fields[4];
  return fault_fields(line, fields) == 4;
}

// The file's lines: each one cut at kLineMax characters (the rest of a longer line is
// skipped, as for zeltra.ini), without its line end or a CR before it. A line that was cut,
// holds a foreign byte or lacks one of a record's four texts (an empty line, a line of tabs)
// is counted in `rejected` and not returned, and so is a last line without its line end:
// every record is written with one, so that is a record whose write a crash cut short.
std::vector<std::string_view> record_lines(std::string_view text, int& rejected) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    bool ok = line.size() <= kLineMax && end != std::string_view::npos;
    for (std::size_t i = 0; ok && i < line.size(); ++i) ok = !is_foreign(static_cast<unsigned char>(line[i]));
    if (ok && has_every_field(line)) lines.push_back(line);
    else ++rejected;
  }
  return lines;
}

// The whole file, or false with errno set when it cannot be read to its end.
bool read_whole(std::FILE* f, std::string& text) {
  char buf[65536];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  return std::ferror(f) == 0;
}

// Keeps the file as it was beside the new one before anything replaces it.
void keep_original(Program& p, std::string_view text, int rejected) {
  const SaveStatus s = save_file_atomically(kKeptFileName, text);
  if (s.result != SaveResult::Ok) report_error(p, "Cannot keep ZELTRA.FLT as zeltra.flt.bad", s.error);
  const std::string notice = std::string(kFaultLogFile) + ": " + std::to_string(rejected) +
                             (rejected == 1 ? " line" : " lines") +
                             " not loaded; the original is kept as " + kKeptFileName;
  show_message(p, notice, p.core.colours.alarm_colour);
}

}  // namespace

const char* fault_text_for(Unit unit, int entry) {
  if (unit == Unit::Switch && entry >= kSwitchFaultEntries.first &&
      entry < kSwitchFaultEntries.first + static_cast<int>(std::size(kSwitchTexts))) {
    return kSwitchTexts[entry - kSwitchFaultEntries.first];
  }
  if ((unit == Unit::A || unit == Unit::B) && kUnitFaultEntries.holds(entry)) {
    return kUnitTexts[entry - kUnitFaultEntries.first];
  }
  return "";
}

FaultRecord parse_fault_line(const char* line) {
  FaultRecord r;
  std::string_view fields[4];
  fault_fields(line, fields);
  copy_cut(r.date, fields[0]);
  copy_cut(r.time, fields[1]);
  copy_cut(r.equipment, fields[2]);
  copy_cut(r.fault_text, fields[3]);
  return r;
}

void init_fault_log(Program& p) {
  FaultLog& log = p.screens.fault_log;
  log.records.clear();
  log.fault_selected_entry = log.records.end();
  log.fault_count = 0;
  log.file_matches = false;
  log.unsaved = 0;
  log.file_size = 0;
}

void count_faults(Program& p) {
  FaultLog& log = p.screens.fault_log;
  log.fault_count = static_cast<int>(log.records.size());
}

void load_fault_log(Program& p) {
  FaultLog& log = p.screens.fault_log;
  std::FILE* f = std::fopen(kFaultLogFile, "r");
  if (f == nullptr) return;
  std::string text;
  const bool read_ok = read_whole(f, text);
  const int read_errno = errno;
  const bool close_ok = std::fclose(f) == 0;
  if (!read_ok || !close_ok) report_error(p, "Cannot close ZELTRA.FLT", read_ok ? errno : read_errno);

  int rejected = 0;
  for (std::string_view line : record_lines(text, rejected)) {
    try {
      insert_after_selected(log, parse_fault_line(std::string(line).c_str()));
    } catch (const std::bad_alloc&) {
      report_error(p, "out of memory - clear ZELTRA.FLT");
    }
  }
  if (rejected > 0) keep_original(p, text, rejected);
  // A file with lines that were not loaded is replaced whole at the first save.
  log.file_matches = rejected == 0;
  log.file_size = text.size();
  log.unsaved = 0;
}

void save_fault_log(Program& p) {
  FaultLog& log = p.screens.fault_log;
  auto at = log.records.cbegin();
  std::uint64_t size = 0;
  const SaveStatus s = save_file_atomically(kFaultLogFile, [&](std::string& piece) {
    while (at != log.records.cend() && piece.size() < kSavePiece) append_line(piece, *at++);
    size += piece.size();
    return !piece.empty();
  });
  report_failed_save(p, s, kCannotOpen, kCannotClose);
  log.file_matches = true;
  log.file_size = size;
  log.unsaved = 0;
}

void save_new_faults(Program& p) {
  FaultLog& log = p.screens.fault_log;
  if (log.unsaved == 0) return;
  if (log.file_matches && log.unsaved <= log.records.size()) {
    std::string lines;
    for (auto r = std::prev(log.records.cend(), static_cast<std::ptrdiff_t>(log.unsaved)); r != log.records.cend(); ++r)
      append_line(lines, *r);
    if (append_to_file(kFaultLogFile, lines, log.file_size) == AppendResult::Ok) {
      log.file_size += lines.size();
      log.unsaved = 0;
      return;
    }
  }
  // Not the file this program wrote last (gone, changed, or a write that failed and was
  // undone): the whole list replaces it.
  save_fault_log(p);
}

void add_fault(Program& p, int entry, const DateTime& first_read) {
  FaultLog& log = p.screens.fault_log;
  const Unit unit = p.core.polled_unit;
  FaultRecord r;
  copy_cut(r.date, date_text(first_read));
  copy_cut(r.time, time_text(first_read));
  if (const CommandInfo* command = command_info(p.link.last_command_code)) {
    copy_cut(r.equipment, command->log_name);
  }
  copy_cut(r.fault_text, fault_text_for(unit, entry));
  try {
    if (!insert_after_selected(log, r)) log.file_matches = false;
  } catch (const std::bad_alloc&) {
    return;
  }
  ++log.unsaved;
  note_fault_recorded(p, unit, entry, r.fault_text);
}

void add_fault(Program& p, int entry) { add_fault(p, entry, p.platform.now()); }

}  // namespace zeltra
