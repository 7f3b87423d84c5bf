#pragma once
#include <string>

#include "platform/serial.h"

namespace zeltra::sim {

// The equipment's end of a pseudo-terminal. The simulator keeps a descriptor of the slave
// open itself, so the master never reports a hang-up while no client is attached.
class PtyLine {
 public:
  PtyLine() = default;
  ~PtyLine();
  PtyLine(const PtyLine&) = delete;
  PtyLine& operator=(const PtyLine&) = delete;

  // False with `error` set when the pseudo-terminal cannot be made.
  bool open(std::string& error);
  int master_fd() const { return master_; }
  const std::string& slave_path() const { return slave_path_; }

  // What the client has set. A pseudo-terminal shows only the rate and PARODD: without
  // PARODD it counts as 7E2, or as 8N2 when `assume_none`.
  LineSettings client_settings(bool assume_none) const;

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slave_path_;
};

}  // namespace zeltra::sim
