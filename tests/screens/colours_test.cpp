// Both colour schemes: every role is drawn on the page's background, so none may be that
// background's colour.
#include "screens/colours.h"

#include <gtest/gtest.h>

namespace zeltra {
namespace {

struct Role {
  const char* name;
  int Colours::*colour;
};

constexpr Role kRoles[] = {
    {"alarm", &Colours::alarm_colour}, {"select", &Colours::select_colour},
    {"text", &Colours::text_colour},   {"dim", &Colours::dim_colour},
    {"frame", &Colours::frame_colour}, {"logo", &Colours::logo_colour},
    {"mark", &Colours::mark_colour},
};

TEST(ColourSchemes, EveryRoleShowsOnTheBackground) {
  for (const int display_type : {0, 1}) {
    const Colours& c = colour_scheme(display_type);
    for (const Role& r : kRoles) {
      EXPECT_NE(c.*r.colour, c.back_colour) << r.name << " in scheme " << display_type;
      EXPECT_GE(c.*r.colour, 0);
      EXPECT_LE(c.*r.colour, 15);
    }
  }
}

}  // namespace
}  // namespace zeltra
