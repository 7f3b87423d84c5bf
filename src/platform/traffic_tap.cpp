#include "platform/traffic_tap.h"

#include <string_view>
#include <utility>

namespace zeltra {

namespace {
std::string com_name(int com_index) { return "COM" + std::to_string(com_index + 1); }
}  // namespace

TrafficTap::TrafficTap(TrafficLog& log, std::function<int64_t()> unix_ms)
    : unix_ms_(std::move(unix_ms)), lines_([&log](TrafficRecord&& r) { log.add(std::move(r)); }) {}

TrafficTap::~TrafficTap() { lines_.end(); }

void TrafficTap::event(std::string text) { lines_.event(unix_ms_(), std::move(text)); }


void TrafficTap::opened(int com_index, int status, const LineSettings& settings,
                        bool low_latency) {
  com_ = com_index;
  std::string text = "open " + com_name(com_index);
  text += status == serial_status::kOk
              ? ": " + line_settings_text(settings) + (low_latency ? ", low latency" : ", driver latency")
              : ": status " + std::to_string(status);
  event(std::move(text));
}

void TrafficTap::closed() { event("close"); }

// The program sets the line again at every received byte on some pages; only a change or a
// failure is worth a line, and an event line would cut the reply under way into strays.
void TrafficTap::line_set(const LineSettings& settings, int status, bool changed) {
  if (status == serial_status::kOk && !changed) return;
  std::string text = "line " + line_settings_text(settings);
  if (status != serial_status::kOk) text += " (status " + std::to_string(status) + ")";
  event(std::move(text));
}

void TrafficTap::written(const uint8_t* data, std::size_t length) {
  lines_.sent(unix_ms_(), std::string_view(reinterpret_cast<const char*>(data), length));
}

void TrafficTap::received(uint8_t byte) { lines_.received(unix_ms_(), byte); }

void TrafficTap::lost(const std::string& reason) {
  event("lost " + com_name(com_) + ": " + reason);
}

void TrafficTap::reopened(const LineSettings& settings) {
  event("reopened " + com_name(com_) + ": " + line_settings_text(settings));
}

}  // namespace zeltra
