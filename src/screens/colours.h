#pragma once
#include "platform/palette.h"
#include "state/program.h"

namespace zeltra {

// The colour roles of the standard display.
inline constexpr Colours kStandardColours{
    .alarm_colour = palette::kLightRed,
    .select_colour = palette::kYellow,
    .text_colour = palette::kWhite,
    .dim_colour = palette::kLightGrey,
    .frame_colour = palette::kLightBlue,
    .back_colour = palette::kBlack,
    .logo_colour = palette::kLightMagenta,
    .mark_colour = palette::kYellow,
};

// The colour roles of the LCD display (display_type 1): few colours, so roles share them.
inline constexpr Colours kLcdColours{
    .alarm_colour = palette::kWhite,
    .select_colour = palette::kWhite,
    .text_colour = palette::kWhite,
    .dim_colour = palette::kYellow,
    .frame_colour = palette::kYellow,
    .back_colour = palette::kBlack,
    .logo_colour = palette::kYellow,
    // The choice marks in the select colour, as in the standard scheme (in black, the
    // background, they did not show at all).
    .mark_colour = palette::kWhite,
};

// The scheme of a display type: the LCD's for 1, the standard one otherwise.
constexpr const Colours& colour_scheme(int display_type) {
  return display_type == 1 ? kLcdColours : kStandardColours;
}

// The colour roles from display_type.
void set_colour_roles(Program& p);

}  // namespace zeltra
