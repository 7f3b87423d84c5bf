#include "screens/fault_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/atomic_file.h"
#include "state/command_codes.h"
#include "state/program_exit.h"

namespace zeltra {

namespace {

constexpr const char* kFileName = "zeltra.flt";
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
// and selects it. Throws std::bad_alloc when no memory is left.
void insert_after_selected(FaultLog& log, const FaultRecord& r) {
  auto pos = log.fault_selected_entry;
  pos = pos == log.records.end() ? log.records.begin() : std::next(pos);
  log.fault_selected_entry = log.records.insert(pos, r);
}

// One line of up to kLineMax characters, without its line end; a longer line comes back in
// pieces. False at the end of the file.
bool read_line(std::FILE* f, std::string& line) {
  line.clear();
  int ch = 0;
  while (line.size() < kLineMax) {
    ch = std::fgetc(f);
    if (ch == EOF) return !line.empty();
    if (ch == '\n') break;
    line.push_back(static_cast<char>(ch));
  }
  if (line.size() == kLineMax) {
    // A line of exactly the maximum length: its own line end is not a further empty line.
    const int next = std::fgetc(f);
    if (next != '\n' && next != EOF) std::ungetc(next, f);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace

const char* fault_text_for(int unit, int entry) {
  if (unit == kSwitchUnit && entry >= 10 && entry <= 24) return kSwitchTexts[entry - 10];
  if ((unit == kUnitA || unit == kUnitB) && entry >= 14 && entry <= 28) {
    return kUnitTexts[entry - 14];
  }
  return "";
}

FaultRecord parse_fault_line(const char* line) {
  FaultRecord r;
  std::string_view rest(line);
  std::string_view fields[4];
  for (auto& field : fields) {
    const std::size_t start = rest.find_first_not_of('\t');
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    const std::size_t end = rest.find('\t');
    field = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  }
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
}

void count_faults(Program& p) {
  FaultLog& log = p.screens.fault_log;
  log.fault_count = static_cast<int>(log.records.size());
}

void load_fault_log(Program& p) {
  FaultLog& log = p.screens.fault_log;
  std::FILE* f = std::fopen(kFileName, "r");
  if (f == nullptr) return;
  std::string line;
  line.reserve(kLineMax);
  bool out_of_memory = false;
  while (read_line(f, line)) {
    try {
      insert_after_selected(log, parse_fault_line(line.c_str()));
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
      break;
    }
  }
  const bool read_error = std::ferror(f) != 0;
  const bool close_error = std::fclose(f) != 0;
  if (out_of_memory) report_error(p, "out of memory - clear ZELTRA.FLT");
  if (read_error || close_error) report_error(p, "Cannot close ZELTRA.FLT");
}

void save_fault_log(Program& p) {
  std::string text;
  for (const FaultRecord& r : p.screens.fault_log.records) {
    text.append(r.date).append("\t").append(r.time).append("\t");
    text.append(r.equipment).append("\t").append(r.fault_text).append("\n");
  }
  switch (save_file_atomically(kFileName, text)) {
    case SaveResult::Ok:
      break;
    case SaveResult::CannotOpen:
      report_error(p, "Cannot open ZELTRA.FLT for writing");
    case SaveResult::CannotClose:
      report_error(p, "Cannot close ZELTRA.FLT");
  }
}

void add_fault(Program& p, int entry) {
  FaultLog& log = p.screens.fault_log;
  const int unit = p.core.polled_unit;
  FaultRecord r;
  const DateTime t = p.platform.now();
  copy_cut(r.date, date_text(t));
  copy_cut(r.time, time_text(t));
  if (const CommandInfo* command = command_info(p.link.last_command_code)) {
    copy_cut(r.equipment, command->log_name);
  }
  copy_cut(r.fault_text, fault_text_for(unit, entry));
  try {
    insert_after_selected(log, r);
  } catch (const std::bad_alloc&) {
    return;
  }
  save_fault_log(p);
}

}  // namespace zeltra
