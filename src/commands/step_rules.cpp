/*
 * Works out which value a stepping field takes next, from the text it shows now. The entry point
 * picks the rules by page, and these pick by unit and entry number. Two results without a value
 * must be kept apart: an empty optional means that the field does not step, a null value that it
 * steps but has no next value from here. No state is kept between calls.
 */
#include "commands/step_rules.h"

#include "state/program.h"

namespace zeltra {

namespace {

// Past the end this gives '\0', which no case below matches, so empty or short text needs no
// length check.
char at(std::string_view text, std::size_t i) { return i < text.size() ? text[i] : '\0'; }
bool holds(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

// SEL steps through the programmed pre-selects only, 1 -> 2 -> 3 -> 1.
std::optional<StepResult> preselect_choice(std::string_view text,
                                           const std::array<uint8_t, 3>& programmed) {
  static constexpr const char* kValues[3] = {"1   ", "2   ", "3   "};
  int first;  // the pre-select tried first, 0-based
  switch (at(text, 0)) {
    case 'N': first = 0; break;
    case '1': first = 1; break;
    case '2': first = 2; break;
    case '3': first = 0; break;
    default: return StepResult{nullptr};
  }
  // From "N" every pre-select is a candidate; from a number, the two others.
  const int tries = at(text, 0) == 'N' ? 3 : 2;
  for (int i = 0; i < tries; ++i) {
    // The index wraps: from "2", first is 2, so 3 is tried, then (2 + 1) % 3 = 0, which is
    // pre-select 1.
    const int k = (first + i) % 3;
    if (programmed[k]) return StepResult{kValues[k]};
  }
  return StepResult{nullptr};
}

std::optional<StepResult> status_step(Unit unit, int entry, std::string_view text,
                                      const std::array<uint8_t, 3>& programmed) {
  if (unit == Unit::Switch) {
    switch (entry) {
      case 0:
      case 2: return StepResult{holds(text, 'A') ? "B" : "A"};
      case 1:
      case 3: return StepResult{holds(text, 'T') ? "MAN " : "AUTO"};
      default: return std::nullopt;
    }
  }
  if (entry == 1) {
    const char second = at(text, 1);
    // ON and OFF share their first letter, so the second decides; the round is ON, OFF, WRM, ON.
    return StepResult{second == 'F' ? "WRM" : second == 'N' ? "OFF" : "ON "};
  }
  if (entry == 5) return preselect_choice(text, programmed);
  return std::nullopt;
}

const char* next_baud(std::string_view text) {
  // "19200" and "1200" both start with '1': without this test first, 19200 would step to 2400
  // instead of wrapping to 300.
  if (at(text, 1) == '9') return "300  ";
  switch (at(text, 0)) {
    case '9': return "19200";
    case '4': return "9600 ";
    case '2': return "4800 ";
    case '1': return "2400 ";
    case '6': return "1200 ";
    case '3': return "600  ";
    default: return nullptr;
  }
}

const char* next_parity(std::string_view text) {
  switch (at(text, 0)) {
    case 'E': return "OD";
    case 'O': return "NO";
    case 'N': return "EV";
    default: return nullptr;
  }
}

std::optional<StepResult> comm_step(Unit unit, int entry, std::string_view text) {
  switch (entry) {
    case 1: return StepResult{next_baud(text)};
    case 2: return StepResult{next_parity(text)};
    case 3: return StepResult{at(text, 0) == 'N' ? "YES" : "NO ", true};
    case 4: return StepResult{at(text, 0) == 'L' ? "EN" : "LK"};
    default: break;
  }
  if (unit == Unit::Switch) return std::nullopt;
  switch (entry) {
    case 6: return StepResult{at(text, 0) == 'I' ? "DEP  " : "INDEP"};
    case 7:
    case 8: return StepResult{at(text, 1) == 'N' ? "OFF" : "ON "};
    case 9: return StepResult{at(text, 0) == 'N' ? "CAL" : "NO "};
    // Blank text becomes OFF here, but ON for entries 7 and 8.
    case 10: return StepResult{at(text, 1) == 'F' ? "ON " : "OFF"};
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<StepResult> step_value_of(Screen screen, Unit unit, int entry, std::string_view text,
                                        const std::array<uint8_t, 3>& programmed) {
  switch (screen) {
    case Screen::Status: return status_step(unit, entry, text, programmed);
    case Screen::Preselect:
      // Only entries divisible by six step (0, 6, 12), and none on the switch unit.
      if (unit == Unit::Switch || entry % 6 != 0) return std::nullopt;
      return StepResult{at(text, 0) == 'N' ? "PROG" : at(text, 0) == 'P' ? "CLR " : "NO  "};
    case Screen::CommUtil: return comm_step(unit, entry, text);
    default: return std::nullopt;
  }
}

}  // namespace zeltra
