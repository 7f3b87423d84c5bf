/*
 * Composes the status line from three coloured pieces and writes it only when the screen shows
 * something else. show_status_line has status_pieces gather the port, the line settings and the
 * link state, then lets row_shows compare them with the console's cells. On a difference the row
 * is written again from column 2 to 79. No copy of the last line is kept here, as the cells
 * themselves tell what was drawn.
 */
#include "screens/status_line.h"

#include <array>

#include "platform/serial.h"
#include "screens/console.h"

namespace zeltra {

namespace {

constexpr int kFirstCol = 2;
constexpr int kLastCol = 79;  // the screen's last cell stays untouched: a terminal may scroll

// One stretch of the line in one colour.
struct Piece {
  std::string text;
  int colour;
};

bool every_unit_silent(const Program& p) {
  // The single set-up looks at unit A alone, whatever the flags of the other two say.
  if (!redundant(p)) return p.link.no_comm[Unit::A] != 0;
  return p.link.no_comm[Unit::Switch] != 0 && p.link.no_comm[Unit::A] != 0 &&
         p.link.no_comm[Unit::B] != 0;
}

std::array<Piece, 3> status_pieces(Program& p) {
  const SerialPort& serial = p.platform.serial();
  const Colours& c = p.core.colours;
  std::string head = "COM" + std::to_string(p.core.config.com_port + 1) + ' ' +
                     status_device_text(serial.device_path()) + "  " +
                     line_settings_text(serial.line_settings()) + "  ";
  const LinkStateText state = link_state_text(p);
  std::string tail = serial.traffic_logged() ? "  log" : "";
  return {Piece{std::move(head), c.text_colour},
          Piece{state.text, state.warning ? c.alarm_colour : c.text_colour},
          Piece{std::move(tail), c.text_colour}};
}

bool row_shows(const Console& con, const std::array<Piece, 3>& pieces) {
  int col = kFirstCol;
  // Each call also moves col on by one. A cell with the right character in another colour counts
  // as different, so a change of colour alone leads to a redraw.
  auto shows = [&](char ch, int colour) {
    const Cell& cell = con.cell(kStatusLineRow, col++);
    return cell.text && cell.ch == static_cast<uint8_t>(ch) && cell.colour == colour;
  };
  for (const Piece& piece : pieces) {
    for (char ch : piece.text) {
      // Text past the last column is cut when drawn, so it must not count here, or an overlong
      // line would be redrawn at every call.
      if (col > kLastCol) return true;
      if (!shows(ch, piece.colour)) return false;
    }
  }
  // The rest must be blanks in the last piece's colour, just as show_status_line pads it; the two
  // have to agree.
  while (col <= kLastCol) {
    if (!shows(' ', pieces.back().colour)) return false;
  }
  return true;
}

}  // namespace

std::string status_device_text(std::string_view path, std::size_t width) {
  std::string out;
  // With width 27 a path of 40 characters becomes "..." and its last 24. A width of 3 or less
  // leaves no room for that form, and the path keeps its length.
  if (path.size() > width && width > 3) {
    out = "...";
    path = path.substr(path.size() - (width - 3));
  }
  for (char ch : path) out += (ch >= 0x20 && ch < 0x7F) ? ch : '?';
  return out;
}

std::string program_title(Program& p) {
  const std::string path = p.platform.serial().device_path();
  return "ZELTRA COM" + std::to_string(p.core.config.com_port + 1) + ' ' +
         status_device_text(path, path.size());
}

LinkStateText link_state_text(const Program& p) {
  const LinkState& l = p.link;
  // A lost port is tested first, so it is reported even when the units are silent as well.
  if (l.port_lost_time[0] != '\0') {
    return {"port lost " + std::string(l.port_lost_time) + ", retrying", true};
  }
  if (every_unit_silent(p)) {
    if (l.last_reply_time[0] == '\0') return {"no reply yet", true};
    return {"no reply since " + std::string(l.last_reply_time), true};
  }
  return {"link up", false};
}

void show_status_line(Program& p) {
  if (p.screens.current_screen == Screen::None) return;  // the banner, the start-up questions
  const std::array<Piece, 3> pieces = status_pieces(p);
  if (row_shows(con(p), pieces)) return;

  int col = kFirstCol;
  for (const Piece& piece : pieces) {
    // At column 70 ten cells are left, 70 to 79. Once the row is full, col is 80, the count is 0
    // and further pieces come out empty.
    const std::string_view text =
        std::string_view(piece.text).substr(0, static_cast<std::size_t>(kLastCol - col + 1));
    write_at_absolute(p, kStatusLineRow, col, text, piece.colour);
    col += static_cast<int>(text.size());
  }
  if (col <= kLastCol) {
    write_at_absolute(p, kStatusLineRow, col, std::string(kLastCol - col + 1, ' '),
                      pieces.back().colour);
  }
}

}  // namespace zeltra
