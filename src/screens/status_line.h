#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "screens/geometry.h"
#include "state/program.h"

namespace zeltra {

// The status line, row 30 of every page but the banner: the COM port and the device behind
// it, the line settings as serial tools write them, the state of the link, and "log" while
// the traffic log is on.
constexpr int kStatusLineRow = geometry::kLastFreeRow;

// The most of the device path that the line shows; a longer one loses its start.
constexpr std::size_t kStatusDeviceWidth = 27;

// The device path as the line shows it: bytes that are no printable ASCII as "?", and a
// path longer than `width` as "..." and its last width - 3 characters.
std::string status_device_text(std::string_view path, std::size_t width = kStatusDeviceWidth);

// "ZELTRA COM1 /dev/ttyUSB0": the terminal's and the window's title, the whole device path
// in the printable form of status_device_text.
std::string program_title(Program& p);

// The link's state in words, and whether it is a warning (drawn in alarm_colour): "link up";
// "no reply since HH:MM:SS" (or "no reply yet") once every unit of the set-up is silent;
// "port lost HH:MM:SS, retrying" while the device is gone.
struct LinkStateText {
  std::string text;
  bool warning = false;
};
LinkStateText link_state_text(const Program& p);

// Draws the status line where it differs from what row 30 shows, leaving the text window,
// position and colour as they were; nothing before the first page. Cheap when nothing
// changed, so it can run after every pass of the main loop; a new page draws it with rows 28
// and 29 (draw_bottom_rows).
void show_status_line(Program& p);

}  // namespace zeltra
