/*
 * Turns scenario text into timed orders and hands them out as a clock moves on. parse_scenario
 * makes one entry per line, with a first time, a period and the order's text, whose words it does
 * not check. ScenarioSchedule keeps a next time beside each entry; take_due returns the texts that
 * have come due and moves those times forward, so asking twice for the same moment gives nothing
 * new.
 */
#include "sim/scenario.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace zeltra::sim {

namespace {

// Reads a positive or zero number of seconds word; advances `rest` past it.
bool take_seconds(std::string_view& rest, double& seconds) {
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  std::size_t n = 0;
  while (n < rest.size() && rest[n] != ' ' && rest[n] != '\t') ++n;
  const std::string word(rest.substr(0, n));
  // The 12-character limit is on the word as written, so a long fraction is refused even when its
  // value is small.
  if (word.empty() || word.size() > 12) return false;
  char* end = nullptr;
  seconds = std::strtod(word.c_str(), &end);
  // strtod must use up the whole word, so "5s" fails. Writing the test as !(seconds >= 0) also
  // turns down NaN, and the upper bound turns down infinity.
  if (end != word.c_str() + word.size() || !(seconds >= 0) || seconds > 1e9) return false;
  rest.remove_prefix(n);
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The blank after the word matters: "at 5 ..." is timed, while an order that merely begins with
// those letters stays an order.
bool starts_with_word(std::string_view s, std::string_view w) {
  return s == w || (s.size() > w.size() && s.substr(0, w.size()) == w && (s[w.size()] == ' ' || s[w.size()] == '\t'));
}

}  // namespace

// Entries are appended to `out`, and those read before a bad line stay there when this returns
// false.
bool parse_scenario(std::string_view text, std::vector<ScenarioEntry>& out, std::string& error) {
  int line_no = 0;
  while (!text.empty()) {
    ++line_no;
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = trim(line);
    if (line.empty()) continue;

    ScenarioEntry e;
    std::string_view rest = line;
    bool ok = true;
    if (starts_with_word(rest, "at")) {
      rest.remove_prefix(2);
      ok = take_seconds(rest, e.at_s);
    } else if (starts_with_word(rest, "every")) {
      rest.remove_prefix(5);
      ok = take_seconds(rest, e.every_s) && e.every_s > 0;
      // Without "from" the first run comes after one full period: "every 10 X" starts at 10,
      // "every 10 from 3 X" at 3, then 13.
      e.at_s = e.every_s;
      const std::string_view after = trim(rest);
      if (ok && starts_with_word(after, "from")) {
        rest = after.substr(4);
        ok = take_seconds(rest, e.at_s);
      }
    }
    e.order = std::string(trim(rest));
    if (!ok || e.order.empty()) {
      error = "line " + std::to_string(line_no) + ": expected \"at SECONDS ORDER\", "
              "\"every SECONDS [from SECONDS] ORDER\" or an order";
      return false;
    }
    out.push_back(std::move(e));
  }
  return true;
}

ScenarioSchedule::ScenarioSchedule(std::vector<ScenarioEntry> entries) : entries_(std::move(entries)) {
  // next_[i] belongs to entries_[i], so the two vectors must keep the same length and order.
  for (const auto& e : entries_) next_.push_back(e.at_s);
}

std::vector<std::string> ScenarioSchedule::take_due(double now_s) {
  std::vector<std::pair<double, std::size_t>> due;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const double every = entries_[i].every_s;
    // A repeat that fell behind (a suspended process) runs once, at its latest slot.
    if (every > 0 && now_s - next_[i] >= every)
      next_[i] += std::floor((now_s - next_[i]) / every) * every;
    while (next_[i] <= now_s) {
      due.emplace_back(next_[i], i);
      if (entries_[i].every_s <= 0) {
        // Infinity keeps a one-time order from coming due again and lets next_due_s pass over it.
        next_[i] = std::numeric_limits<double>::infinity();
      } else {
        next_[i] += every;
      }
    }
  }
  // The sort is stable so that orders due at the same time run in the order of their entries.
  std::stable_sort(due.begin(), due.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> orders;
  for (const auto& d : due) orders.push_back(entries_[d.second].order);
  return orders;
}

double ScenarioSchedule::next_due_s() const {
  double n = std::numeric_limits<double>::infinity();
  for (double t : next_) n = std::min(n, t);
  return n;
}

}  // namespace zeltra::sim
