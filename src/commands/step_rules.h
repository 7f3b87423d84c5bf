#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "state/screen_state.h"

namespace zeltra {

// What Space at a field's first position steps to.
struct StepResult {
  const char* value;         // the next value, trailing blanks included; nullptr: unchanged
  bool clear_first = false;  // six blanks go over the field before the value is written
};

// The next value of a stepping field of page `screen` (1 status, 2 pre-select, 3
// comm/util), unit and entry, from the edit text. `programmed` holds the unit's three
// pre-select flags (for the status page's SEL). Empty for a field that does not step.
std::optional<StepResult> step_value_of(Screen screen, Unit unit, int entry, std::string_view text,
                                        const std::array<uint8_t, 3>& programmed);

}  // namespace zeltra
