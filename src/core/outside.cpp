/*
 * Turns changes in unit and port state into journal entries and keeps a metrics file fresh.
 * outside_step compares the live flags with the copies last journalled in p.outside, so a lasting
 * state is reported once, and each change marks the metrics as due. start_outside has to store the
 * settings first, since an empty metrics path switches the file off while the journal reports go
 * on.
 */
#include "core/outside.h"

#include <syslog.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/metrics_text.h"
#include "platform/atomic_file.h"
#include "state/outside_events.h"

namespace zeltra {

namespace {

void report_units(Program& p) {
  OutsideState& o = p.outside;
  for (Unit u : kUnits) {
    const uint8_t silent = p.link.no_comm[u];
    if (silent == o.journal_no_comm[u]) continue;
    o.journal_no_comm[u] = silent;
    // The metrics say so at once (within the once-a-second bound), as for the port.
    o.metrics_due = true;
    const std::string unit = journal_field("unit", journal_unit_name(u));
    if (silent) {
      journal(p, LOG_NOTICE, event_text(p, "unit-silent", {unit}));
    } else {
      // The length is capped at kUnitIdSize, so an id that fills its array without a terminator is
      // not read past the end.
      const char* id = p.screens.unit_id_text[u];
      journal(p, LOG_NOTICE,
              event_text(p, "unit-answering",
                         {unit, journal_field("id", std::string_view(id, strnlen(id, kUnitIdSize)))}));
    }
  }
}

void report_port(Program& p) {
  OutsideState& o = p.outside;
  const bool connected = p.platform.serial().connected();
  if (connected == o.journal_port_connected) return;
  o.journal_port_connected = connected;
  journal(p, connected ? LOG_NOTICE : LOG_ERR,
          event_text(p, connected ? "port-reopened" : "port-lost", {}));
  o.metrics_due = true;
}

}  // namespace

OutsideSettings outside_settings_from_environment() {
  OutsideSettings s;
  if (const char* v = std::getenv("ZELTRA_METRICS")) s.metrics_path = v;
  if (const char* v = std::getenv("ZELTRA_SYSLOG")) s.syslog = std::string_view(v) == "1";
  // An empty variable counts as unset here and keeps "local0", which would otherwise be replaced
  // by a name that matches nothing.
  if (const char* v = std::getenv("ZELTRA_SYSLOG_FACILITY"); v != nullptr && *v != '\0')
    s.facility = v;
  return s;
}

bool start_outside(Program& p, const OutsideSettings& settings) {
  p.outside.metrics_path = settings.metrics_path;
  if (!settings.syslog) return true;
  const int facility = syslog_facility_named(settings.facility);
  // Looked up only when syslog is wanted, so a bad facility name does not stop a run that has it
  // off.
  if (facility < 0) {
    std::fprintf(stderr,
                 "zeltra: ZELTRA_SYSLOG_FACILITY=%s is no syslog facility (local0 to local7, "
                 "user, daemon)\n",
                 settings.facility.c_str());
    return false;
  }
  p.outside.journal = std::make_unique<EventJournal>(facility);
  return true;
}

bool write_metrics(Program& p) {
  OutsideState& o = p.outside;
  // The attempt is recorded before the save, so a failed write waits out the interval too and is
  // not retried on each pass.
  o.metrics_written = true;
  o.metrics_written_us = p.platform.monotonic_us();
  o.metrics_due = false;
  // Written often and worth nothing after a restart: no flush to the disk, only the rename
  // that lets the collector read a whole file.
  return save_file_atomically(o.metrics_path, metrics_text(p), false) == SaveResult::Ok;
}

int64_t metrics_due_us(const Program& p) {
  const OutsideState& o = p.outside;
  if (o.metrics_path.empty()) return INT64_MAX;
  if (!o.metrics_written) return 0;
  // After a write at 20,000,000 us the next is due at 21,000,000 with a change pending, otherwise
  // at 35,000,000.
  return o.metrics_written_us + (o.metrics_due ? kMetricsMinIntervalUs : kMetricsMaxIntervalUs);
}

void outside_step(Program& p) {
  OutsideState& o = p.outside;
  // Both reports come before the due test, so a change found in this pass can reach the file in
  // the same pass.
  report_units(p);
  report_port(p);
  if (o.metrics_path.empty()) return;
  const int64_t since = p.platform.monotonic_us() - o.metrics_written_us;
  if (!o.metrics_written || (o.metrics_due && since >= kMetricsMinIntervalUs) ||
      since >= kMetricsMaxIntervalUs) {
    write_metrics(p);
  }
}

}  // namespace zeltra
