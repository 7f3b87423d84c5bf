#pragma once
#include <string_view>

// The value forms of the pre-select and comm/util replies, as the units write them. Each
// check gets the text after the echo's mnemonic up to the reply's "]", CRs included.
namespace zeltra::form {

// The pre-select listing: a CR, then for pre-selects 1, 2 and 3 in turn either " k None" or
// " k UCF=f", "DCF=f", "UCA=a", "DCA=a" (decimal numbers), each line ended by its CR.
bool preselects(std::string_view body);
// "1 PROG 2 NONE 3 PROG": each pre-select's number and PROG or NONE.
bool programmed(std::string_view body);
// One line holding a unit address: 1 to 255 in decimal, no leading zero.
bool address(std::string_view body);
// One line holding a byte value: 0 to 255 in decimal, no leading zero.
bool byte_number(std::string_view body);
// One line holding one of the words of a setting.
bool baud_rate(std::string_view body);   // 300 600 1200 2400 4800 9600 19200
bool parity(std::string_view body);      // EV OD NO
bool lock(std::string_view body);        // EN LK
bool rsw(std::string_view body);         // DEP INDEP
bool on_off(std::string_view body);      // ON OFF

}  // namespace zeltra::form
