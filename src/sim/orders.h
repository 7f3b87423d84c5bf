#pragma once
#include <cstddef>
#include <map>
#include <span>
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

// How the words after an order's own are checked before the order runs.
struct OrderForm {
  static constexpr std::size_t kAny = static_cast<std::size_t>(-1);
  bool unit = false;            // the first is a unit: S, A or B (A only in the single set-up)
  std::size_t min_words = 0;
  std::size_t max_words = kAny;
};

struct OrderCall;
struct OrderResult;

// One row of the order table: its words (the second, when there is one, says the same), the
// words that follow it as the usage shows them, what it does, their form and what runs it.
struct Order {
  std::string_view word;
  std::string_view alias;
  std::string_view args;
  std::string_view what;
  OrderForm form;
  OrderResult (*run)(OrderCall&);
};

// Every order, in the order help lists them.
std::span<const Order> order_table();

// "fault UNIT ITEM on|off": what an order's usage error says after "error: ".
std::string order_usage(const Order& order);

}  // namespace zeltra::sim
