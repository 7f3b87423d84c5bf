#pragma once
#include <cstddef>
#include <string_view>

#include "state/program.h"

// Helpers shared by the decoders: bounded views of the decode copy and its value, and the
// unit header writes.
namespace zeltra::decode {

// Makes the decode copy in tx_buffer: the whole reply, cut to the buffer's size.
void make_copy(Program& p);
// The decode copy in tx_buffer, never past its NUL or the buffer's end.
std::string_view copy(Program& p);
inline bool is_error(std::string_view reply) { return reply.find('?') != std::string_view::npos; }
// The reply's value (cut at its CR), kept in reply_value.
std::string_view value(Program& p);

// Characters at fixed positions: a position past the end of the value is absent.
inline bool has(std::string_view v, std::size_t pos) { return pos < v.size(); }
inline bool has_pair(std::string_view v, std::size_t pos) { return pos + 1 < v.size(); }

// Stores an identification text (cut to its capacity) and shows it in the unit's header:
// 17 blanks, then the text at row 2, keeping the text position and the colour in effect.
void show_unit_id(Program& p, Unit unit, std::string_view text);

// The unit has answered as itself: its "No Communication" mark ends, and its values, dim as
// stale while it was silent, are drawn normally at once.
void unit_answers(Program& p, Unit unit);

}  // namespace zeltra::decode
