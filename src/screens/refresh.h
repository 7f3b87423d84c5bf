#pragma once
#include <span>

#include "state/program.h"

namespace zeltra {

enum class ColourRule { Plain, NaDim, Fault };
enum class SuffixRule { None, Fixed, Unit };

// One run of entries of a unit that a refresh draws alike.
struct RefreshRange {
  int first;
  int last;
  int blanks;                 // blanks written over the old value first (0: none)
  ColourRule colour_rule;
  int Colours::*colour;       // the range's colour role
  SuffixRule suffix_rule;
  const char* suffix;
};

// The colour a value is drawn in under a rule (a value of a unit marked "No Communication"
// is stale and drawn dim whatever the rule).
int value_colour(const Program& p, const RefreshRange& r, const char* value, Unit unit);
// What follows the value under a rule ("" for none).
const char* value_suffix(const RefreshRange& r, const char* value);

// Redraw the fields of one unit whose shown flag is 0, keeping the text cursor.
void refresh_status_values(Program& p, Unit unit);
void refresh_preselect_values(Program& p, Unit unit);
void refresh_comm_values(Program& p, Unit unit);

// The selected field gets back the text it held when it was selected (saved_field_text) and
// is drawn at once by its page's rule: an edit that ends without a new value must not leave
// its typed text standing, since later polls that bring the same value do not redraw it.
void restore_selected_field(Program& p);
// Draws the selected field's present text at once by its page's rule.
void redraw_selected_field(Program& p);
// Draws every value and fault flag of `unit` on the current page again, now: after the unit
// was marked "No Communication" (its values then show dim, as stale) or answered again.
void redraw_unit_values(Program& p, Unit unit);

// Draws every not-shown field of the ranges (fields taken from the table of `screen`),
// keeping the text position; writes nothing when every field is shown.
void refresh_ranges(Program& p, Screen screen, Unit unit, std::span<const RefreshRange> ranges);

}  // namespace zeltra
