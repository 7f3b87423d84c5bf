#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zeltra {

enum class TrafficKind {
  Sent,     // a frame written to the line
  Reply,    // ">" to "]"
  Stray,    // bytes that arrived outside a reply
  Partial,  // the start of a reply that had not ended when the next frame went out
  Event,    // the port opened, closed, changed its settings
};

// The word of the log line: "tx", "rx", "rx-stray", "rx-part", "--".
std::string_view traffic_word(TrafficKind kind);

struct TrafficRecord {
  int64_t unix_ms = 0;  // when the frame was written; when the last byte arrived
  TrafficKind kind = TrafficKind::Event;
  std::string bytes;
};

// Cuts the bytes of the line into records: each frame written, each reply received, and
// what arrived between replies. A frame going out ends what came in before it.
class TrafficLines {
 public:
  using Sink = std::function<void(TrafficRecord&&)>;
  // A record never holds more bytes than this: a longer run is cut into several.
  static constexpr std::size_t kMaxBytes = 256;

  explicit TrafficLines(Sink sink) : sink_(std::move(sink)) {}

  void sent(int64_t unix_ms, std::string_view bytes);
  void received(int64_t unix_ms, uint8_t byte);
  void event(int64_t unix_ms, std::string text);
  // Whatever was received and is not yet a record (the port closes).
  void end();

 private:
  void emit(TrafficKind kind, std::string bytes, int64_t unix_ms);

  Sink sink_;
  std::string rx_;
  bool in_reply_ = false;
  int64_t last_rx_ms_ = 0;
};

}  // namespace zeltra
