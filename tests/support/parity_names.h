#pragma once
#include <ostream>

#include "state/parity_index.h"

namespace zeltra {

// A parity as GoogleTest prints it: "even/7", "odd/7", "none/8".
inline std::ostream& operator<<(std::ostream& os, ParityIndex parity) {
  static constexpr const char* kNames[kParityCount] = {"even/7", "odd/7", "none/8"};
  return os << kNames[static_cast<std::size_t>(parity_number(parity))];
}

// The parity of a case table's number as the settings file keeps it (0 even, 1 odd, 2 none);
// a number that names none ends the test with an exception.
inline ParityIndex parity_no(int number) { return parity_of_number(number).value(); }

}  // namespace zeltra
