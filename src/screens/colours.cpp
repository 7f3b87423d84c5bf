/*
 * Stores the configured display type's colours for later drawing to use.
 */
#include "screens/colours.h"

namespace zeltra {

void set_colour_roles(Program& p) { p.core.colours = colour_scheme(p.core.config.display_type); }

}  // namespace zeltra
