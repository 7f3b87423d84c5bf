/*
 * Builds the row of standing faults and repaints it when its text differs from the last one drawn.
 * Recording a fault only gives it a rising order number; whether it stands is read from the status
 * fields each time, so a flag that no longer reads "FLT" drops out by itself.
 */
#include "screens/alarm_line.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/console_model.h"
#include "screens/console.h"
#include "state/fields.h"

namespace zeltra {

namespace {

struct Standing {
  Unit unit;
  int entry;
  uint32_t order;
};

constexpr PerUnit<const char*> kUnitNames{{"SWU", "UNIT A", "UNIT B"}};

std::vector<Standing> standing_faults(Program& p) {
  std::vector<Standing> list;
  for (Unit u : units_on_line(p)) {
    const EntryRange flags = fault_entries(u);
    for (int e = flags.first; e <= flags.last; ++e) {
      if (value_text(status_field(p, u, e)) != "FLT") continue;
      list.push_back({u, e, p.screens.alarm.fault_order[u][static_cast<std::size_t>(e)]});
    }
  }
  // Higher numbers are newer; equal ones keep the unit and entry order of the scan.
  std::stable_sort(list.begin(), list.end(),
                   [](const Standing& a, const Standing& b) { return a.order > b.order; });
  return list;
}

}  // namespace

void fault_now_standing(Program& p, Unit unit, int entry) {
  AlarmLine& a = p.screens.alarm;
  a.fault_order[unit][static_cast<std::size_t>(entry)] = ++a.last_order;
}

std::string alarm_line_text(Program& p) {
  static constexpr std::string_view kGap = "  ";
  const std::vector<Standing> list = standing_faults(p);
  std::string line;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Standing& s = list[i];
    std::string item = "FAULT  ";
    item += kUnitNames[s.unit];
    item += ' ';
    item += label_name(status_field(p, s.unit, s.entry));
    const std::size_t after = list.size() - i - 1;
    // Room must stay for the count of those that do not fit after this one.
    const std::string more = after == 0 ? "" : std::string(kGap) + "+" + std::to_string(after) + " more";
    const std::size_t gap = line.empty() ? 0 : kGap.size();
    // An item is taken only if the count after it would fit too. With five faults, taking the
    // second reserves room for "  +3 more"; if the third then fails, exactly that text is added.
    if (line.size() + gap + item.size() + more.size() > static_cast<std::size_t>(Console::kCols)) {
      line += (line.empty() ? "+" : std::string(kGap) + "+") + std::to_string(list.size() - i) + " more";
      return line;
    }
    if (gap) line += kGap;
    line += item;
  }
  return line;
}

void draw_alarm_line(Program& p, bool force) {
  // Returns before `drawn` changes, so the text still counts as new once a page is up.
  if (p.screens.current_screen == Screen::None) return;
  std::string text = alarm_line_text(p);
  AlarmLine& a = p.screens.alarm;
  if (!force && text == a.drawn) return;
  write_screen_row(p, kAlarmRow, text, p.core.colours.alarm_colour);
  a.drawn = std::move(text);
}

}  // namespace zeltra
