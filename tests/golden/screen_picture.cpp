/*
 * Turns a console into one text of four titled grids and compares it with a stored file. Two grids
 * come from console dumps, two from a list of terminal cells built once. matches_golden puts a
 * header line in front and then either writes the text as the golden file or compares it as a
 * single string. Splitting into rows and characters happens only after that comparison has failed,
 * to explain the difference, so it has no say in the result.
 */
#include "screen_picture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "adapters/terminal_presenter.h"
#include "platform/console_dump.h"

namespace zeltra::golden {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// One grid: 30 rows between '|' marks, from a function of (row, column) that appends a cell.
template <typename CellText>
void append_grid(std::string& out, const char* title, CellText cell_text) {
  out += title;
  out += '\n';
  for (int r = 1; r <= Console::kRows; ++r) {
    out += '|';
    // The callback appends to the string itself because one cell may take several bytes in UTF-8.
    for (int c = 1; c <= Console::kCols; ++c) cell_text(out, r, c);
    out += "|\n";
  }
}

// The grid of a dump (30 lines that end in '\n') as rows between '|' marks.
void append_dump(std::string& out, const char* title, const std::string& dump) {
  out += title;
  out += '\n';
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) out += '|' + line + "|\n";
}

std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> lines;
  std::istringstream in(s);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The characters of a UTF-8 line, one string per code point.
std::vector<std::string> characters(const std::string& line) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < line.size();) {
    const auto lead = static_cast<unsigned char>(line[i]);
    // The lead byte gives the length of the sequence: '█' is E2 96 88, and E2 lies between E0 and
    // F0, so its three bytes count as one column.
    std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A sequence cut off by the end of the line yields just the bytes that are left.
    if (i + n > line.size()) n = line.size() - i;
    out.push_back(line.substr(i, n));
    i += n;
  }
  return out;
}

// "   ^^  ^": a mark under each character of `got` that differs from `want`, the columns
// counted from 1 after the opening '|'.
std::string marks(const std::string& want, const std::string& got, std::vector<int>& columns) {
  const auto w = characters(want), g = characters(got);
  std::string line;
  for (std::size_t i = 0; i < std::max(w.size(), g.size()); ++i) {
    const bool same = i < w.size() && i < g.size() && w[i] == g[i];
    line += same ? ' ' : '^';
    // Index 0 is the opening '|', so the index is already the column number. The closing '|' at
    // index 81 can get a mark but is not listed as a column.
    if (!same && i > 0 && i <= static_cast<std::size_t>(Console::kCols))
      columns.push_back(static_cast<int>(i));
  }
  // With no mark at all, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line
  // is erased.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

std::string golden_path(const std::string& name) {
  return std::string(ZELTRA_GOLDEN_DIR) + "/" + name + ".txt";
}

std::string actual_path(const std::string& name) {
  return std::string(ZELTRA_GOLDEN_ACTUAL_DIR) + "/" + name + ".actual.txt";
}

bool read_whole(const std::string& path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::stringstream s;
  s << f.rdbuf();
  // An empty file still counts as read, with empty text; only a failed open returns false.
  out = s.str();
  return true;
}

bool write_whole(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
  // Flushing before the test brings out write errors that the destructor would swallow. A failed
  // open also ends here as false.
  return static_cast<bool>(f.flush());
}

// The differing rows, each as "<grid> row R, columns ...", the golden row, the actual row
// and the marks; at most `limit` rows.
std::string differences(const std::string& want, const std::string& got, int limit) {
  const auto w = split_lines(want), g = split_lines(got);
  std::ostringstream out;
  int shown = 0, differing = 0;
  std::string grid;
  int row = 0;
  for (std::size_t i = 0; i < std::max(w.size(), g.size()); ++i) {
    // Rows are paired by index, and a missing one reads as empty. The conditional yields a
    // temporary, which the reference keeps alive for this pass.
    const std::string& wl = i < w.size() ? w[i] : std::string();
    const std::string& gl = i < g.size() ? g[i] : std::string();
    // A line without a leading '|' is a title and restarts the row count, so the row after it is
    // row 1. The "#" header passes through here as well.
    if (!wl.empty() && wl[0] != '|') {
      grid = wl;
      row = 0;
    } else {
      ++row;
    }
    if (wl == gl) continue;
    ++differing;
    // Rows past the limit are still counted: with 20 differing rows and a limit of 16, the last
    // line reports 4 more.
    if (shown++ >= limit) continue;
    std::vector<int> columns;
    const std::string m = marks(wl, gl, columns);
    out << "  " << grid << " row " << row;
    if (!columns.empty()) {
      out << ", column" << (columns.size() > 1 ? "s" : "");
      for (std::size_t k = 0; k < columns.size() && k < 12; ++k) out << ' ' << columns[k];
      if (columns.size() > 12) out << " ...";
    }
    out << "\n    golden " << wl << "\n    actual " << gl << "\n           " << m << "\n";
  }
  if (differing > limit) out << "  ... and " << differing - limit << " more differing rows\n";
  return out.str();
}

}  // namespace

std::string screen_picture(const Console& console) {
  std::string out;
  append_dump(out, "text", text_dump(console));
  append_dump(out, "colour", colour_dump(console));
  std::vector<TerminalCell> cells;
  for (int r = 1; r <= Console::kRows; ++r)
    for (int c = 1; c <= Console::kCols; ++c) cells.push_back(terminal_cell(console, r, c));
  const auto at = [&](int r, int c) -> const TerminalCell& {
    // Row by row from 0, in the order of the loops above: row 2, column 1 is at index 80.
    return cells[static_cast<std::size_t>((r - 1) * Console::kCols + (c - 1))];
  };
  append_grid(out, "drawing", [&](std::string& s, int r, int c) {
    const TerminalCell& t = at(r, c);
    // The glyph is already in the text grid, so a text cell shows just its underline here.
    if (console.cell(r, c).text) s += t.underline ? '_' : ' ';
    else if (t.bg != 0) s += "█";
    else append_utf8(s, t.ch);
  });
  append_grid(out, "drawing colour", [&](std::string& s, int r, int c) {
    const TerminalCell& t = at(r, c);
    if (console.cell(r, c).text) s += '.';
    else if (t.bg != 0) s += kHex[t.bg & 15];
    else s += t.ch != U' ' ? kHex[t.fg & 15] : '.';
  });
  return out;
}

::testing::AssertionResult matches_golden(const std::string& name, const std::string& picture) {
  // The header is part of the compared text, so changing its wording makes the existing golden
  // files differ.
  const std::string header = "# " + name + ": the screen as drawn; see tests/golden/README.md\n";
  const std::string actual = header + picture;
  const std::string path = golden_path(name);
  // Just the first character is looked at: unset, empty or "0" leads to a comparison.
  if (const char* update = std::getenv("ZELTRA_UPDATE_GOLDEN"); update && *update == '1') {
    if (!write_whole(path, actual)) return ::testing::AssertionFailure() << "cannot write " << path;
    std::cout << "rewrote " << path << "\n";
    return ::testing::AssertionSuccess();
  }
  std::string golden;
  if (!read_whole(path, golden)) {
    write_whole(actual_path(name), actual);
    return ::testing::AssertionFailure()
           << "no golden file " << path << "; the actual picture is in " << actual_path(name)
           << " (ZELTRA_UPDATE_GOLDEN=1 writes it as the golden file)";
  }
  if (golden == actual) return ::testing::AssertionSuccess();
  write_whole(actual_path(name), actual);
  return ::testing::AssertionFailure()
         << name << " differs from its golden file:\n"
         << differences(golden, actual, 16) << "whole picture: diff " << path << " "
         << actual_path(name)
         << "\nafter an intended change: ZELTRA_UPDATE_GOLDEN=1 rewrites the golden file";
}

}  // namespace zeltra::golden
