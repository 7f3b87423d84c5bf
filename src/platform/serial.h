#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace zeltra {

// Status codes of the serial service.
namespace serial_status {
constexpr int kOk = 0;
constexpr int kBadRate = -500;       // a baud rate the port cannot make
constexpr int kEmpty = -498;         // read byte: the receive queue is empty
constexpr int kPortRange = -497;     // COM index outside 0-3
constexpr int kNoDevice = -496;      // no such device, or not a tty
constexpr int kNoFreeSlot = -495;    // the port is held by another program (lock or TIOCEXCL)
constexpr int kNoAccess = -492;      // no permission to open the device
}  // namespace serial_status

enum class Parity { Even, Odd, None };

struct LineSettings {
  long baud = 9600;
  Parity parity = Parity::Even;
  int data_bits = 7;
  int stop_bits = 2;
  bool operator==(const LineSettings&) const = default;
};

// "9600 7E2", as serial tools write them (the traffic log, the status line).
inline std::string line_settings_text(const LineSettings& s) {
  const char parity = s.parity == Parity::Even ? 'E' : s.parity == Parity::Odd ? 'O' : 'N';
  return std::to_string(s.baud) + ' ' + std::to_string(s.data_bits) + parity +
         std::to_string(s.stop_bits);
}

class SerialTap;

// The serial service does three jobs, each with its own interface, so that whoever uses or
// stands in for one of them sees only that one: the port (SerialPort), the countdown timers
// on the 18.2-per-second tick (SerialTimers) and the hooks the platform's event loop calls
// (SerialLoop). The program reaches the first two through its Platform; only the platform
// itself calls the third.
//
// Everything the original did in interrupts (taking bytes off the device, calling the
// receive notification, counting timers down and calling their notifications) runs on the
// main thread inside SerialLoop::service(), which the platform calls from idle() and which
// every operation of the port and the timers also runs first, so no caller ever sees stale
// state.

// One port, its receive and transmit queues (175 bytes each) and a per-byte receive
// notification.
class SerialPort {
 public:
  // Answer 0 keeps the byte in the receive queue.
  using ReceiveNotify = std::function<int(int port, uint8_t byte)>;
  // The device behind an open port went away (connected false, with the system's reason) or
  // was opened again at its path (connected true).
  using PortNotify = std::function<void(bool connected, const std::string& reason)>;

  static constexpr std::size_t kQueueSize = 175;

  virtual ~SerialPort() = default;

  // Opens COM1..COM4 (index 0..3): exclusive, raw, DTR and RTS raised. 0 or a status code.
  virtual int open(int com_index) = 0;
  // After a failed open: the device path and the system's reason, for a plain-text message.
  virtual std::string open_failure_text() const = 0;
  virtual void close() = 0;
  virtual bool is_open() const = 0;
  // False while the open port's device has gone away (a USB adapter pulled) and is being
  // reopened; also false while the port is closed.
  virtual bool connected() const { return is_open(); }
  // The device behind the open port as it was configured (a path); empty when none is open.
  virtual std::string device_path() const { return {}; }
  // True when a traffic log records the line (a tap is attached to the service).
  virtual bool traffic_logged() const { return false; }

  virtual int set_line_parameters(const LineSettings& settings) = 0;  // 0 or kBadRate
  virtual int set_baud_rate(long baud) = 0;                           // 0 or kBadRate
  virtual int set_parity(Parity parity) = 0;
  virtual LineSettings line_settings() const = 0;
  // True when the open port's driver hands received bytes on at once (low-latency mode).
  virtual bool low_latency() const { return false; }

  virtual void install_receive_notification(ReceiveNotify notify) = 0;
  // A port whose device cannot go away while open never calls it.
  virtual void install_port_notification(PortNotify notify) { (void)notify; }
  virtual int read_byte() = 0;  // 0-255, or serial_status::kEmpty
  virtual void flush_receive() = 0;
  virtual void flush_transmit() = 0;
  virtual void receive_discard(bool on) = 0;
  virtual void transmit_hold(bool hold) = 0;
  virtual void set_rts(bool raised) = 0;
  // Queues all bytes; waits (idling) while the transmit queue is full and not held.
  virtual void write(const uint8_t* data, std::size_t length) = 0;
  // True only when the last byte has left the line.
  virtual bool transmitter_empty() = 0;
};

// Countdown timers: every tick subtracts 1 from *count; at 0 the timer stops and, for the
// first form, calls notify once. The count must stay valid until the timer ends or is
// cancelled.
class SerialTimers {
 public:
  using TimerNotify = std::function<void(int timer)>;

  static constexpr double kTicksPerSecond = 18.2;

  virtual ~SerialTimers() = default;

  // Both return the timer's handle (> 0).
  virtual int start_countdown(int32_t* count, TimerNotify notify) = 0;
  virtual int start_countdown(int32_t* count) = 0;
  virtual void cancel_timer(int handle) = 0;
  virtual void release_timers() = 0;
  // Returns after n ticks (idling meanwhile).
  virtual void wait_ticks(int n) = 0;
};

// What the platform's event loop calls.
class SerialLoop {
 public:
  virtual ~SerialLoop() = default;

  // Runs the "interrupt" work that is due now.
  virtual void service() = 0;
  // File descriptor to wait on for input (-1 when none), and the monotonic time in
  // microseconds at which the service must run next: a countdown reaching 0, or the device's
  // own wake (INT64_MAX when nothing is due). The ticks before a countdown's end need no
  // wake: they are counted from the monotonic clock when the service next runs.
  virtual int wait_fd() const = 0;
  virtual int64_t next_tick_due_us() const = 0;
};

// The whole service as a platform holds it: the three jobs, and a tap that is told of the
// traffic (the traffic log). QueuedSerial is the one implementation, over any SerialDevice.
class SerialService : public SerialPort, public SerialTimers, public SerialLoop {
 public:
  // Null detaches it. The tap must stay valid while it is attached.
  virtual void attach_tap(SerialTap* tap) = 0;
};

}  // namespace zeltra
