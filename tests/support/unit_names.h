#pragma once
#include <ostream>

#include "state/unit.h"

namespace zeltra {

// A unit as tests name it in their messages and as GoogleTest prints it: "switch", "A", "B".
inline std::ostream& operator<<(std::ostream& os, Unit unit) {
  static constexpr PerUnit<const char*> kNames{{"switch", "A", "B"}};
  return os << kNames[unit];
}

// The unit of a case table's unit number (0 the switch unit, 1 Unit A, 2 Unit B); a number
// that names no unit ends the test with an exception.
inline Unit unit_no(int number) { return unit_of_index(number).value(); }

}  // namespace zeltra
