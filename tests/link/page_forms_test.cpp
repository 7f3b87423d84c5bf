// The forms of the pre-select and comm/util replies: what the units write passes, garbled,
// cut or foreign text does not.
#include "link/page_forms.h"

#include <gtest/gtest.h>

#include <string>

namespace zeltra {
namespace {

struct Case {
  // The body converts to a string_view at the call, which ends at its first NUL, so a row cannot
  // hold a reply with a NUL inside.
  bool (*check)(std::string_view);
  const char* body;
  bool passes;
};

TEST(PageForms, WhatTheUnitsWritePassesAndNothingElse) {
  // Blocks 1 to 3 in order, each either "None" or the four values UCF, DCF, UCA and DCA, with a CR
  // after every line. The last DCA is a bare 0: a value may lack its decimal part, though "6175."
  // with nothing after the point is refused below.
  const std::string listing =
      "\r 1 UCF=6175.0\rDCF=3950.0\rUCA=12.5\rDCA=3.0\r 2 None\r 3 UCF=6200.0\rDCF=3975.0\r"
      "UCA=10.0\rDCA=0\r";
  const std::string all_empty = "\r 1 None\r 2 None\r 3 None\r";
  // The rows keep pointers into the two strings above, which must outlive them. Many refused
  // bodies differ from a passing one by a single slip: a lost CR, a swapped block, a leading zero.
  // An address passes at 1 and 255 and fails at 0 and 256.
  const Case cases[] = {
      {form::preselects, listing.c_str(), true},
      {form::preselects, all_empty.c_str(), true},
      {form::preselects, "\r 1 None\r 2 None\r", false},                      // a block missing
      {form::preselects, "\r 1 None\r 3 None\r 2 None\r", false},             // out of order
      {form::preselects, "\r 1 UCF=6175.0\rDCF=3950.0\rUCA=12.5\r 2 None\r 3 None\r", false},
      {form::preselects, "\r 1 UCF=61#5.0\rDCF=3950.0\rUCA=12.5\rDCA=3.0\r 2 None\r 3 None\r", false},
      {form::preselects, "\r 1 UCF=6175.\rDCF=3950.0\rUCA=12.5\rDCA=3.0\r 2 None\r 3 None\r", false},
      {form::preselects, "\r 1 None\r 2 None\r 3 None", false},               // last CR lost
      {form::preselects, "\r 1 None\r 2 None\r 3 None\rX\r", false},          // more after it
      {form::preselects, " 1 None\r 2 None\r 3 None\r", false},
      {form::programmed, "1 PROG 2 NONE 3 PROG\r", true},
      {form::programmed, "1 NONE 2 NONE 3 NONE\r", true},
      {form::programmed, "1 PROG 2 NONE\r", false},
      {form::programmed, "1 PROG 3 NONE 2 PROG\r", false},
      {form::programmed, "1 PROG 2 NOME 3 PROG\r", false},
      {form::programmed, "1 PROG 2 NONE 3 PROG \r", false},
      {form::address, "1\r", true},
      {form::address, "255\r", true},
      {form::address, "0\r", false},
      {form::address, "256\r", false},
      {form::address, "02\r", false},
      {form::address, "2\r\r", false},
      {form::address, "\r", false},
      {form::address, "2", false},
      {form::byte_number, "0\r", true},
      {form::byte_number, "128\r", true},
      {form::byte_number, "1000\r", false},
      {form::byte_number, "-1\r", false},
      {form::baud_rate, "19200\r", true},
      {form::baud_rate, "300\r", true},
      {form::baud_rate, "9601\r", false},
      {form::baud_rate, "09600\r", false},
      {form::parity, "OD\r", true},
      {form::parity, "EVEN\r", false},
      {form::lock, "LK\r", true},
      {form::lock, "L\r", false},
      {form::rsw, "INDEP\r", true},
      {form::rsw, "DEPEND\r", false},
      {form::on_off, "OFF\r", true},
      {form::on_off, "0N\r", false},
  };
  for (const Case& c : cases) {
    std::string shown = c.body;
    // Makes each CR visible, as a raw one could overwrite the failure message on a terminal. The
    // search resumes at the backslash just put in, which is no CR, so "2" and two CRs is changed
    // at index 1, then at 3, and the loop ends.
    for (std::size_t i = 0; (i = shown.find('\r', i)) != std::string::npos;) shown.replace(i, 1, "\\r");
    EXPECT_EQ(c.check(c.body), c.passes) << shown;
  }
}

}  // namespace
}  // namespace zeltra
