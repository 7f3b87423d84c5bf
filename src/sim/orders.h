#pragma once
#include <map>
#include <string>
#include <string_view>

#include "sim/equipment.h"
#include "sim/line_noise.h"

namespace zeltra::sim {

// What the operator's orders act on.
struct OrderTarget {
  Equipment& equipment;
  LineNoise& noise;
  bool quit = false;
  std::map<std::string, int> drift_direction;  // per "unit name": +1 or -1
};

// Runs one order ("fault A UL on", "set B UCT 41", ...). Returns what to show: empty
// when there is nothing to say, "error: ..." when the order was not understood.
std::string run_order(OrderTarget& t, std::string_view line);

// The list of orders, one per line.
const char* order_help();

}  // namespace zeltra::sim
