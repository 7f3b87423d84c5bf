#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/event_journal.h"
#include "state/unit.h"

namespace zeltra {

// What the program counts for the metrics file (since the start).
struct OutsideCounters {
  uint64_t frames_sent = 0;
  uint64_t replies_received = 0;
  uint64_t reply_timeouts = 0;
  uint64_t replies_garbled = 0;  // replies without the form their decoder reads
  uint64_t fault_records = 0;
};

// The setting the operator sent last, until its outcome is reported.
struct SettingSent {
  bool pending = false;
  Unit unit = Unit::Switch;
  std::string field;
  std::string old_value;
  std::string new_value;
};

// What the station's own engines see of this run: the Prometheus metrics file and the
// events in the system journal. Nothing here is shown on a page.
struct OutsideState {
  OutsideCounters counters;
  // Per unit (switch, A, B): the time of its last reply in the form its decoder reads, in
  // milliseconds since 1970 UTC; 0 before the first.
  PerUnit<int64_t> last_reply_unix_ms;

  std::string metrics_path;  // ZELTRA_METRICS; empty: no metrics file
  bool metrics_due = false;  // something to report that waits for the once-a-second bound
  int64_t metrics_written_us = 0;  // monotonic time of the last write
  bool metrics_written = false;

  std::unique_ptr<EventJournal> journal;  // ZELTRA_SYSLOG; null: no events
  // The states the journal has last reported, to tell a change.
  PerUnit<uint8_t> journal_no_comm{{1, 1, 1}};
  bool journal_port_connected = true;
  SettingSent setting;
};

}  // namespace zeltra
