#pragma once
#include <cstdint>
#include <string>

#include "state/program.h"

namespace zeltra {

// What the station's engines get from this run, as the environment asks for it.
struct OutsideSettings {
  std::string metrics_path;  // ZELTRA_METRICS
  bool syslog = false;       // ZELTRA_SYSLOG=1
  std::string facility = "local0";  // ZELTRA_SYSLOG_FACILITY
};

OutsideSettings outside_settings_from_environment();

// Starts the metrics file and the journal. False, with the reason on the error stream, for
// a facility that syslog does not have.
bool start_outside(Program& p, const OutsideSettings& settings);

// Once per main-loop pass: reports a unit that has gone silent or answers again and the
// port lost or back, and writes the metrics file when it is due: after a status-page poll
// cycle, a fault record, a unit or the port going or coming back, never twice within a
// second, and at least every 15 seconds whatever the page.
void outside_step(Program& p);

// When outside_step next writes the metrics file if nothing else happens (monotonic); INT64_MAX
// without a metrics file.
int64_t metrics_due_us(const Program& p);

// Writes the metrics file now (false when it could not be written).
bool write_metrics(Program& p);

constexpr int64_t kMetricsMinIntervalUs = 1'000'000;
constexpr int64_t kMetricsMaxIntervalUs = 15'000'000;

}  // namespace zeltra
