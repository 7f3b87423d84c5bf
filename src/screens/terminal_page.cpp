/*
 * Draws the terminal page and runs its typing window, into which text can be written while the
 * cursor stands in the baud or parity list. The typing position lives in typing_row and
 * typing_col, counted from the window's corner. The writing functions go to that position first,
 * store where the text ended and finish with place_terminal_cursor, which returns the cursor to an
 * open list or to the typing position. The window's cells can be copied by keep_typing_window and
 * are then drawn again by build_terminal_screen.
 */
#include "screens/terminal_page.h"

#include "screens/bottom_rows.h"
#include "screens/console.h"
#include "screens/furniture.h"

namespace zeltra {

namespace {

// The typing window (rows 3-23, columns 2-50) and the parameter window around the lists.
constexpr TextWindow kTypingWindow{3, 2, 23, 50};
constexpr TextWindow kParameterWindow{3, 2, 23, 79};
constexpr int kLineStartCol = 4;

void set_window(Program& p, const TextWindow& w) {
  con(p).set_text_window(w.top, w.left, w.bottom, w.right);
}

// Absolute screen positions of the marks (the parameter window starts at row 3, column 2).
void write_mark(Program& p, int row, int col, const char* text) {
  // Turns a position in the parameter window into one on the screen. The first baud mark, row 4
  // and column 68, becomes row 6 and column 69, the blank between the parentheses of the "19200"
  // line.
  write_at_keeping_cursor(p, row + kParameterWindow.top - 1, col + kParameterWindow.left - 1, text,
                          p.core.colours.text_colour);
}

// Runs `write` with the whole screen as the text window, then puts back the window and the
// position it had.
template <typename F>
void at_absolute_positions(Program& p, F write) {
  Console& c = con(p);
  const TextWindow w = c.text_window();
  const TextPos pos = c.get_text_position();
  c.set_text_window(1, 1, Console::kRows, Console::kCols);
  write();
  // The window goes back before the position, because pos was read as a place within that window.
  c.set_text_window(w.top, w.left, w.bottom, w.right);
  c.set_text_position(pos.row, pos.col);
}

// Blanks every entry before setting the one "X", so the old mark need not be known. A row of 0
// means no such entry, and the list then stays without a mark.
void refresh_marks(Program& p, int entries, int (*row_of)(int), int col, int marked) {
  at_absolute_positions(p, [&] {
    for (int v = 0; v < entries; ++v) write_mark(p, row_of(v), col, " ");
    if (const int row = row_of(marked)) write_mark(p, row, col, "X");
  });
}

// The typing position in the typing window; keeps a pending wrap as a real position so that
// it survives the cursor's trips to the lists.
void take_typing_position(Program& p) {
  Console& c = con(p);
  TerminalState& t = p.commands.terminal;
  const TextPos pos = c.get_text_position();
  t.typing_row = pos.row;
  t.typing_col = pos.col;
  if (c.wrap_pending()) {
    // The last line has no row below it, so the window scrolls and the row number stays; elsewhere
    // the row moves on by one.
    if (t.typing_row >= kTypingLines) {
      c.scroll_text_window(1);
    } else {
      ++t.typing_row;
    }
    t.typing_col = 1;
  }
}

void to_typing_position(Program& p) {
  set_window(p, kTypingWindow);
  con(p).set_text_position(p.commands.terminal.typing_row, p.commands.terminal.typing_col);
}

// Takes the row from the console, so the typing window must be set and the cursor must be in it;
// callers run to_typing_position first.
void new_line_here(Program& p) {
  Console& c = con(p);
  TerminalState& t = p.commands.terminal;
  t.typing_row = c.get_text_position().row;
  if (t.typing_row > kTypingLines - 1) {
    c.scroll_text_window(1);
  } else {
    ++t.typing_row;
  }
  t.typing_col = kLineStartCol;
  c.set_text_position(t.typing_row, t.typing_col);
}

// Leaves the whole screen as the text window, so the caller must go on with to_typing_position.
void show_kept_typing_window(Program& p) {
  const TerminalState& t = p.commands.terminal;
  Console& c = con(p);
  c.set_text_window(1, 1, Console::kRows, Console::kCols);
  for (int row = 0; row < kTypingLines; ++row) {
    for (int col = 0; col < kTypingCols; ++col) {
      const Cell& cell = t.kept_typing[static_cast<std::size_t>(row * kTypingCols + col)];
      // Cells that held no text are passed over, so the page's own drawing stays as it is there.
      if (!cell.text) continue;
      const char ch = static_cast<char>(cell.ch);
      write_at(p, kTypingWindow.top + row, kTypingWindow.left + col, std::string_view(&ch, 1),
               cell.colour);
    }
  }
}

constexpr const char* kBaudTexts[] = {
    "Baud Rate  ( ) 19200", "           ( ) 9600", "           ( ) 4800", "           ( ) 2400",
    "           ( ) 1200",  "           ( ) 600",  "           ( ) 300",
};
// The blank between the parentheses is at index 9, so it falls on screen column 57 + 9 = 66, which
// is kParityMarkCol within the parameter window. Changing the labels' indent means changing that
// constant too.
constexpr const char* kParityTexts[] = {"Parity  ( ) Even", "        ( ) Odd",
                                        "        ( ) None 8Bit"};

}  // namespace

int baud_mark_row(int user_br) {
  if (user_br < 0 || user_br > 6) return 0;
  // The list runs from fast to slow, but 19200 has the highest number: 6 gives row 4, then 0
  // (9600) gives row 5 and 5 (300) gives row 10.
  return user_br == 6 ? 4 : 5 + user_br;
}

int parity_mark_row(ParityIndex parity) { return 12 + parity_number(parity); }

void build_terminal_screen(Program& p) {
  Console& c = con(p);
  const Colours& colours = p.core.colours;
  const int w = p.screens.width;
  const int h = p.screens.height;
  c.set_draw_colour(colours.frame_colour);
  c.set_text_colour(colours.text_colour);
  c.rectangle(false, 0, 17, w - 1, h - 88);
  c.rectangle(false, 4, 21, w - 5, h - 92);
  // The right-hand panel is drawn from the outside in, its left edge moving from 16 to 12 to 8
  // units before two thirds of the width. With a width of 640 the first edge is at 410.
  c.rectangle(true, 2 * w / 3 - 16, 21, w - 5, h - 92);
  c.set_draw_colour(colours.back_colour);
  c.rectangle(false, 2 * w / 3 - 12, 25, w - 9, h - 96);
  c.rectangle(true, 2 * w / 3 - 8, 29, w - 13, h - 100);
  c.set_draw_colour(colours.frame_colour);
  c.rectangle(true, 2 * w / 3 - 11, 69, w - 10, 73);
  c.rectangle(true, 2 * w / 3 - 11, 4 * h / 7 - 12, w - 10, 4 * h / 7 - 8);

  draw_title(p, "REDUNDANT CONFIGURATION - TERMINAL MODE", 20,
             "SINGLE TRX-4400 CONFIGURATION - TERMINAL MODE", 18);
  draw_menu_lines(p);
  write_at(p, 3, 60, "Communication");
  write_at(p, 4, 58, "Parameter Control");
  for (int i = 0; i < 7; ++i) write_at(p, 6 + i, 57, kBaudTexts[i]);
  for (int i = 0; i < 3; ++i) write_at(p, 14 + i, 57, kParityTexts[i]);
  write_at(p, 18, 54, "<Alt>B - change baud rate");
  write_at(p, 19, 54, "<Alt>P - change parity");
  write_at(p, 20, 54, "<Alt>K - Key defs./macros");
  write_at(p, 22, 54, "Then use Up/Down arrows");
  write_at(p, 23, 57, "to make selection");

  TerminalState& t = p.commands.terminal;
  // Both lists are closed before the marks are drawn, so these show the configured settings and
  // not a choice left from an earlier visit.
  t.baud_select_open = false;
  t.parity_select_open = false;
  refresh_baud_marks(p);
  refresh_parity_marks(p);

  // For a kept window typing_row and typing_col still hold the place where its text ended, so they
  // are set to the first line only when nothing was kept.
  if (t.typing_kept) {
    show_kept_typing_window(p);
    to_typing_position(p);
    // What the operator types next starts a line of its own.
    if (t.typing_col != kLineStartCol) new_line_here(p);
  } else {
    t.typing_row = 1;
    t.typing_col = kLineStartCol;
    to_typing_position(p);
  }
  // The page becomes current before the bottom rows are drawn, since show_status_line draws
  // nothing while current_screen is Screen::None.
  p.screens.current_screen = Screen::Terminal;
  p.link.tx_buffer[0] = '\0';
  draw_bottom_rows(p);
}

// Reads the cells from the console, so it must run while the terminal page is still on the screen.
// The row-by-row index must match the one in show_kept_typing_window.
void keep_typing_window(Program& p) {
  TerminalState& t = p.commands.terminal;
  const Console& c = con(p);
  for (int row = 0; row < kTypingLines; ++row) {
    for (int col = 0; col < kTypingCols; ++col) {
      t.kept_typing[static_cast<std::size_t>(row * kTypingCols + col)] =
          c.cell(kTypingWindow.top + row, kTypingWindow.left + col);
    }
  }
  t.typing_kept = true;
}

void refresh_baud_marks(Program& p) {
  const TerminalState& t = p.commands.terminal;
  refresh_marks(p, 7, baud_mark_row, kBaudMarkCol,
                t.baud_select_open ? t.baud_choice : p.core.config.user_br);
}

void refresh_parity_marks(Program& p) {
  const TerminalState& t = p.commands.terminal;
  // The list's places are the parities' numbers.
  refresh_marks(p, static_cast<int>(kParityCount),
                [](int place) { return parity_mark_row(parity_of_number(place).value()); },
                kParityMarkCol,
                parity_number(t.parity_select_open ? t.parity_choice : p.core.config.user_ps));
}

void terminal_write(Program& p, std::string_view text) {
  Console& c = con(p);
  to_typing_position(p);
  // Characters go out one by one, so that a wrap at the right edge is noticed after each and
  // becomes a stored position.
  for (const char ch : text) {
    if (ch == '\r' || ch == '\n') {
      new_line_here(p);
      continue;
    }
    c.write_text(std::string_view(&ch, 1));
    take_typing_position(p);
    // After a pending wrap the console has not moved yet, so it is put on the stored place here
    // before the next character.
    c.set_text_position(p.commands.terminal.typing_row, p.commands.terminal.typing_col);
  }
  place_terminal_cursor(p);
}

void terminal_new_line(Program& p) {
  to_typing_position(p);
  new_line_here(p);
  place_terminal_cursor(p);
}

void terminal_write_answer(Program& p, std::string_view answer, std::string_view typed) {
  // Steps back once for each byte of `typed`, which must therefore be exactly what stands before
  // the typing position. With "AB" begun, two places are blanked, the answer takes their place and
  // "AB" follows on a line of its own.
  for (std::size_t i = 0; i < typed.size(); ++i) terminal_erase_back(p);
  terminal_write(p, answer);
  // A reply that ended with its own line end has already put the position on a fresh line.
  if (p.commands.terminal.typing_col != kLineStartCol) terminal_new_line(p);
  terminal_write(p, typed);
}

void terminal_erase_back(Program& p) {
  TerminalState& t = p.commands.terminal;
  // Column 1 steps back to the last column of the line above, the reverse of a wrap. At row 1,
  // column 1 the position stays and that cell is blanked.
  if (t.typing_col > 1) {
    --t.typing_col;
  } else if (t.typing_row > 1) {
    --t.typing_row;
    t.typing_col = kTypingCols;
  }
  to_typing_position(p);
  // The stored position is not moved on after this write, so the next character lands on the
  // blank.
  con(p).write_text(" ");
  place_terminal_cursor(p);
}

void place_terminal_cursor(Program& p) {
  const TerminalState& t = p.commands.terminal;
  if (t.baud_select_open || t.parity_select_open) {
    // The mark positions count from this window's corner, so it must be set before either of them
    // is used.
    set_window(p, kParameterWindow);
    if (t.baud_select_open) {
      con(p).set_text_position(baud_mark_row(t.baud_choice), kBaudMarkCol);
    } else {
      con(p).set_text_position(parity_mark_row(t.parity_choice), kParityMarkCol);
    }
    return;
  }
  to_typing_position(p);
}

}  // namespace zeltra
