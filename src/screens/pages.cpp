// Placeholder bodies; the screens replace them.
#include "screens/pages.h"

namespace zeltra {

void init_field_tables(Program&) {}
void build_status_screen(Program& p) { p.screens.current_screen = 1; }

}  // namespace zeltra
