#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/serial.h"
#include "platform/serial_tap.h"
#include "platform/traffic_lines.h"
#include "platform/traffic_log.h"

namespace zeltra {

// The traffic log's tap on the serial service: every frame written, every reply received,
// the bytes between replies, and the port's opening, closing, line settings, loss and
// reopening go to a TrafficLog. Works over the real port and the virtual line alike;
// `unix_ms` is the clock of the stamps. Whoever attaches it detaches it before it goes.
class TrafficTap : public SerialTap {
 public:
  TrafficTap(TrafficLog& log, std::function<int64_t()> unix_ms);
  ~TrafficTap() override;  // what was received and is not yet a record goes to the log
  TrafficTap(const TrafficTap&) = delete;
  TrafficTap& operator=(const TrafficTap&) = delete;

  void opened(int com_index, int status, const LineSettings& settings, bool low_latency) override;
  void closed() override;
  void line_set(const LineSettings& settings, int status, bool changed) override;
  void written(const uint8_t* data, std::size_t length) override;
  void received(uint8_t byte) override;
  void lost(const std::string& reason) override;
  void reopened(const LineSettings& settings) override;

 private:
  void event(std::string text);

  std::function<int64_t()> unix_ms_;
  TrafficLines lines_;
  int com_ = -1;  // the port last asked for, for the loss and reopening lines
};

}  // namespace zeltra
