#pragma once
#include <string_view>

#include "state/command_codes.h"

// The form a poll reply must have before its decoder reads it. The line has no checksum and
// parity is not checked on input, so a garbled reply would otherwise be decoded as if the
// unit had said it: false faults, addresses nobody has, a wrong frequency step.
namespace zeltra {

// What the value (the text after the echo's mnemonic, up to the reply's "]") must look
// like. Each check gets that text, CRs included.
using ValueCheck = bool (*)(std::string_view body);

struct ValueForm {
  ValueCheck check = nullptr;  // nullptr: any printable text
  bool binary = false;         // the value's characters are bit sets, not text
};

// True when `reply` (the decode copy) has the form: ">" decimal address "/" `mnemonic`,
// then a value that passes its check, characters printable apart from CR and LF (the bit
// set characters of a binary value are left to its check). An error reply ("?" right after
// the echo) needs only the echo and printable characters: its decoder changes nothing.
bool has_reply_form(std::string_view reply, std::string_view mnemonic, const ValueForm& value);

// True when the address `reply` echoes is the one `frame` ("<" address "/" ...) went to, as a
// unit echoes it; also true when there is no frame to compare with. A digit of the echo that
// the line changed makes the reply some other unit's, whatever its value says.
bool echoes_frame_address(std::string_view reply, std::string_view frame);

// Value checks.
namespace form {
// One line of exactly N upper-case hex digits.
template <int N>
bool hex(std::string_view body);
// The switch unit's operating status: S and the two addresses (hex, the addresses not 0),
// then up to four code digits.
bool switch_operating(std::string_view body);
// A transceiver's operating status: twelve hex digits, then the RF and SEL digits (0, 2, 4, 8).
bool unit_operating(std::string_view body);
// Fault characters: one line of four (switch unit) or five (transceiver) bit sets holding
// only the bits its items have, never an item's fault bit with its not-available bit.
bool switch_faults(std::string_view body);
bool unit_faults(std::string_view body);
// A transceiver's identification: printable, beginning with "TRX-4400".
bool unit_id(std::string_view body);
// The switch unit's: "- " its own text (printable, beginning with "SWU-880", without "A" or
// "B"), then "A = " and "B = " lines, each a transceiver's identification or "None".
bool switch_id(std::string_view body);
}  // namespace form

}  // namespace zeltra
