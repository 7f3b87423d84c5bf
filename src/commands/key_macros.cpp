#include "commands/key_macros.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/bounded_line.h"
#include "state/program_exit.h"
#include "screens/console.h"
#include "screens/key_page.h"

namespace zeltra {

namespace {

// Lines are read up to this many characters; the rest of a longer line is skipped.
constexpr std::size_t kKeyLineMax = 49;
constexpr std::size_t kMacroMax = kMacroSize - 1;

TerminalState& term(Program& p) { return p.commands.terminal; }

void set_macro(char (&macro)[kMacroSize], std::string_view text) {
  const std::size_t n = text.size() < kMacroMax ? text.size() : kMacroMax;
  std::memcpy(macro, text.data(), n);
  macro[n] = '\0';
}

void set_all_none(Program& p) {
  for (auto& m : term(p).key_macros) set_macro(m, "none");
}

void save_or_fail(Program& p) {
  save_or_report(p, kKeyFile, key_file_text(term(p).key_macros), "Cannot open ZELTRA.KEY for write",
                 "Cannot close ZELTRA.KEY");
}

int slot_of_row(const Program& p) { return p.commands.terminal.key_row - kFirstMacroRow; }

// The selected row's macro as the working line, at its first position.
void select_row(Program& p, int row) {
  TerminalState& t = term(p);
  draw_macro_row(p, slot_of_row(p));  // what was typed and not stored goes from the screen
  t.key_row = row;
  p.screens.edit_pos = 1;
  t.terminal_ptr = 0;
  std::memcpy(t.terminal_line, t.key_macros[slot_of_row(p)], kMacroSize);
  place_key_cursor(p);
}

}  // namespace

std::string key_file_text(const char (&macros)[kMacroCount][kMacroSize]) {
  std::string s;
  for (int i = 0; i < kMacroCount; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "<Alt>%d -\t\"%.*s\"\n", i,
                  static_cast<int>(strnlen(macros[i], kMacroMax)), macros[i]);
    s += line;
  }
  return s;
}

std::string macro_of_key_line(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::size_t open = line.find('"');
  if (open == std::string_view::npos) return {};
  std::string_view rest = line.substr(open + 1);
  rest = rest.substr(0, rest.find('"'));
  return std::string(rest.substr(0, kMacroMax));
}

void load_key_macros(Program& p) {
  std::FILE* f = std::fopen(kKeyFile, "r");
  if (f == nullptr) {
    // Only a missing file is created; one that is there but unreadable is the operator's
    // and must not be replaced by ten "none" lines.
    if (errno != ENOENT) report_error(p, "Cannot open ZELTRA.KEY for read", errno);
    set_all_none(p);
    save_or_fail(p);
    return;
  }
  std::string line;
  for (int slot = 0; slot < kMacroCount && read_bounded_line(f, line, kKeyLineMax); ++slot) {
    set_macro(term(p).key_macros[slot], macro_of_key_line(line));
  }
  const bool unreadable = std::ferror(f) != 0;
  if (std::fclose(f) != 0) report_error(p, "Cannot close ZELTRA.KEY");
  if (unreadable) report_error(p, "Cannot read ZELTRA.KEY");
}

void save_key_macros(Program& p) {
  save_or_fail(p);
  show_changes_saved(p, true);
}

void previous_macro_row(Program& p) {
  const int row = term(p).key_row;
  select_row(p, row <= kFirstMacroRow ? kLastMacroRow : row - 1);
}

void next_macro_row(Program& p) {
  const int row = term(p).key_row;
  select_row(p, row >= kLastMacroRow ? kFirstMacroRow : row + 1);
}

void macro_position_left(Program& p) {
  if (p.screens.edit_pos <= 1) return;
  --p.screens.edit_pos;
  --term(p).terminal_ptr;
  place_key_cursor(p);
}

void macro_position_right(Program& p) {
  if (p.screens.edit_pos >= static_cast<int>(kMacroSize)) return;
  TerminalState& t = term(p);
  // Stepping past the text's end: the gap holds blanks, as the screen shows it.
  if (t.terminal_line[t.terminal_ptr] == '\0') {
    t.terminal_line[t.terminal_ptr] = ' ';
    t.terminal_line[t.terminal_ptr + 1] = '\0';
  }
  ++p.screens.edit_pos;
  ++t.terminal_ptr;
  place_key_cursor(p);
}

void macro_enter_character(Program& p, int code) {
  if (p.screens.edit_pos >= static_cast<int>(kMacroSize)) return;
  TerminalState& t = term(p);
  const char ch = static_cast<char>(code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code);
  place_key_cursor(p);
  con(p).write_text(std::string_view(&ch, 1));
  t.terminal_line[t.terminal_ptr++] = ch;
  t.terminal_line[t.terminal_ptr] = '\0';
  ++p.screens.edit_pos;
  place_key_cursor(p);
}

void macro_erase(Program& p) {
  if (p.screens.edit_pos <= 1) return;
  TerminalState& t = term(p);
  --p.screens.edit_pos;
  place_key_cursor(p);
  con(p).write_text(" ");
  place_key_cursor(p);
  --t.terminal_ptr;
  t.terminal_line[t.terminal_ptr] = '\0';
}

void store_macro_line(Program& p) {
  TerminalState& t = term(p);
  const char* line = t.terminal_line;
  std::string_view text(line, strnlen(line, kTerminalLineSize));
  text = text.substr(0, text.find(' '));
  if (text.size() >= kMacroSize) return;
  set_macro(t.key_macros[slot_of_row(p)], text);
  draw_macro_row(p, slot_of_row(p));
  show_changes_saved(p, false);
  // On to the next row, as Down goes, so that the next text does not overwrite this one.
  next_macro_row(p);
}

void clear_all_macros(Program& p) {
  set_all_none(p);
  save_key_macros(p);
  con(p).clear_screen();
  build_key_screen(p);
}

}  // namespace zeltra
