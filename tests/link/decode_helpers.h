#pragma once
#include <cstring>
#include <string>
#include <string_view>

#include "link_fixture.h"
#include "link/replies.h"
#include "state/fields.h"

namespace zeltra::test {

// A complete reply in the reply buffer, as the answer to command `code` of `unit`.
inline void put_reply(LinkFixture& f, int code, Unit unit, std::string_view text) {
  const std::size_t n = std::min(text.size(), kReplyBufferSize - 1);
  std::memcpy(f.p.core.reply_buffer, text.data(), n);
  f.p.core.reply_buffer[n] = '\0';
  f.p.core.reply_write_pos = n;
  f.p.link.last_command_code = code;
  f.p.core.polled_unit = unit;
}

// Hands a complete reply to the dispatcher as the answer to command `code` of `unit`.
inline void reply(LinkFixture& f, int code, Unit unit, std::string_view text) {
  put_reply(f, code, unit, text);
  f.p.link.key_lock = 1;
  dispatch_reply(f.p);
}

// The same reply handed straight to its decoder, past the form check: for the decoders'
// own rules on replies that the equipment would not send.
inline void decode(LinkFixture& f, int code, Unit unit, std::string_view text) {
  put_reply(f, code, unit, text);
  decode_poll_reply(f.p);
  f.p.link.tx_buffer[0] = '\0';
  f.p.core.reply_buffer[0] = '\0';
  f.p.core.reply_write_pos = 0;
}

inline std::string status(LinkFixture& f, Unit unit, int entry) {
  return status_field(f.p, unit, entry).value;
}

inline std::string screen_text(LinkFixture& f, int row, int col, int len) {
  std::string s;
  for (int c = col; c < col + len; ++c) s += static_cast<char>(f.platform.console().cell(row, c).ch);
  return s;
}

}  // namespace zeltra::test
