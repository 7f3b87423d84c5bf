/*
 * Cuts the received byte stream into records at '>' and ']' and hands them to the sink, in order
 * with the frames sent and the port events. Received bytes gather in rx_ until a reply closes, the
 * size limit is reached, or a send, an event or end() flushes them.
 */
#include "platform/traffic_lines.h"

#include <algorithm>
#include <utility>

namespace zeltra {

std::string_view traffic_word(TrafficKind kind) {
  switch (kind) {
    case TrafficKind::Sent:
      return "tx";
    case TrafficKind::Reply:
      return "rx";
    case TrafficKind::Stray:
      return "rx-stray";
    case TrafficKind::Partial:
      return "rx-part";
    case TrafficKind::Event:
      break;
  }
  return "--";
}

void TrafficLines::emit(TrafficKind kind, std::string bytes, int64_t unix_ms) {
  sink_(TrafficRecord{unix_ms, kind, std::move(bytes)});
}

void TrafficLines::sent(int64_t unix_ms, std::string_view bytes) {
  end();
  // Tested after the body, so an empty write still gives one record; 600 bytes give records of
  // 256, 256 and 88.
  do {
    const std::size_t n = std::min(bytes.size(), kMaxBytes);
    emit(TrafficKind::Sent, std::string(bytes.substr(0, n)), unix_ms);
    bytes.remove_prefix(n);
  } while (!bytes.empty());
}

void TrafficLines::received(int64_t unix_ms, uint8_t byte) {
  if (byte == '>' && !in_reply_) {
    end();
    in_reply_ = true;
  }
  rx_ += static_cast<char>(byte);
  last_rx_ms_ = unix_ms;
  if (in_reply_ && byte == ']') {
    in_reply_ = false;
    emit(TrafficKind::Reply, std::exchange(rx_, {}), unix_ms);
  } else if (rx_.size() >= kMaxBytes) {
    // This also clears in_reply_, so the rest of an overlong reply, its ']' included, comes out as
    // stray.
    end();
  }
}

void TrafficLines::event(int64_t unix_ms, std::string text) {
  end();
  emit(TrafficKind::Event, std::move(text), unix_ms);
}

void TrafficLines::end() {
  if (!rx_.empty()) {
    emit(in_reply_ ? TrafficKind::Partial : TrafficKind::Stray, std::exchange(rx_, {}),
         last_rx_ms_);
  }
  in_reply_ = false;
}

}  // namespace zeltra
