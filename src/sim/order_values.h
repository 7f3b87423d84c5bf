#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "sim/equipment.h"

namespace zeltra::sim {

// A monitor value that the set, add and drift orders move.
struct MonitorRef {
  int* value = nullptr;
  bool* na = nullptr;  // nullptr: the value is always available
  int decimals = 0;    // 0: whole degrees, 1: tenths of a volt
  int lo = 0, hi = 0;
};

// The monitor value NAME ("UCT", "32V", ...) of unit u; empty when it has none of that name.
std::optional<MonitorRef> monitor_ref(Equipment& eq, UnitId u, std::string_view name);

// A signed decimal scaled by 10^decimals.
std::optional<long> signed_fixed(std::string_view text, int decimals);

// Sets value NAME of unit u (a monitor value, an operating value or a selection) from its
// text. Empty when done; otherwise why not, and nothing changed.
std::string set_value(Equipment& eq, UnitId u, const std::string& name, const std::string& v);

}  // namespace zeltra::sim
