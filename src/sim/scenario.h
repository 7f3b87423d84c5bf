#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zeltra::sim {

// Timed orders read from a scenario file. Each line is one of
//   at SECONDS ORDER                  once
//   every SECONDS [from SECONDS] ORDER  repeatedly (first at the period, or at "from")
//   ORDER                             at start
// with "#" starting a comment.
struct ScenarioEntry {
  double at_s = 0;     // first time
  double every_s = 0;  // 0: once
  std::string order;
};

// False with `error` ("line N: ...") on a line it cannot read.
bool parse_scenario(std::string_view text, std::vector<ScenarioEntry>& out, std::string& error);

class ScenarioSchedule {
 public:
  explicit ScenarioSchedule(std::vector<ScenarioEntry> entries);
  // The orders due at or before now_s, in time order; each repeat moves on by its period.
  std::vector<std::string> take_due(double now_s);
  // Seconds of the next order (a large number when there is none).
  double next_due_s() const;

 private:
  std::vector<ScenarioEntry> entries_;
  std::vector<double> next_;
};

}  // namespace zeltra::sim
