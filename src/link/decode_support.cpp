/*
 * Gives the decoders a bounded copy of the reply in tx_buffer and cuts the value from it into
 * reply_value. make_copy has to run first, and the returned views point into these shared buffers,
 * so the next write there changes what they show.
 */
#include "link/decode_support.h"

#include <cstring>

#include "link/conversions.h"
#include "link/reception.h"
#include "screens/refresh.h"
#include "screens/unit_header.h"

namespace zeltra::decode {

void make_copy(Program& p) {
  const std::string_view reply = reply_text(p);
  const std::size_t n = reply.size() < kTxBufferSize - 1 ? reply.size() : kTxBufferSize - 1;
  std::memcpy(p.link.tx_buffer, reply.data(), n);
  p.link.tx_buffer[n] = '\0';
}

std::string_view copy(Program& p) {
  return {p.link.tx_buffer, strnlen(p.link.tx_buffer, kTxBufferSize)};
}

std::string_view value(Program& p) {
  const std::string_view v = reply_value_of(copy(p));
  const std::size_t n = v.size() < kReplyValueSize - 1 ? v.size() : kReplyValueSize - 1;
  if (n > 0) std::memmove(p.link.reply_value, v.data(), n);
  p.link.reply_value[n] = '\0';
  return {p.link.reply_value, n};
}

void unit_answers(Program& p, Unit unit) {
  // A unit not marked silent returns here, so repeated answers cause no redraw.
  if (p.link.no_comm[unit] == 0) return;
  p.link.no_comm[unit] = 0;
  redraw_unit_values(p, unit);
}

void show_unit_id(Program& p, Unit unit, std::string_view text) {
  char* id = p.screens.unit_id_text[unit];
  const std::size_t n = text.size() < kUnitIdSize - 1 ? text.size() : kUnitIdSize - 1;
  // memmove also allows a text that is a view of the stored identification itself.
  if (n > 0) std::memmove(id, text.data(), n);
  id[n] = '\0';
  zeltra::show_unit_id(p, unit);
}

}  // namespace zeltra::decode
