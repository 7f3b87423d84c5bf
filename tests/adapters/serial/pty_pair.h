#pragma once
#include <termios.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/serial.h"

namespace zeltra::test {

// A pseudo-terminal pair: the service opens the slave, the test plays the far end on the
// master.
class PtyPair {
 public:
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  const std::string& slave_path() const { return slave_; }
  int master() const { return master_; }
  void close_master();
  void send(const std::string& bytes);
  // Reads from the master until `n` bytes came or `timeout_ms` passed.
  std::string receive(std::size_t n, int timeout_ms = 2000);
  termios master_attr() const;

 private:
  int master_ = -1;
  std::string slave_;
};

// The POSIX service with an idle that polls its device up to the deadline.
std::unique_ptr<SerialService> make_service();

// Runs service() (waiting on the device) until pred holds or timeout_ms passed.
bool service_until(SerialService& s, const std::function<bool()>& pred, int timeout_ms = 3000);

// ZELTRA_COMn for the duration of a test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();

 private:
  std::string name_;
  std::string old_;
  bool had_ = false;
};

}  // namespace zeltra::test
