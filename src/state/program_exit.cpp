/*
 * Ends the program in order when something fails. Errors and failed saves go through report_error,
 * which releases the platform, prints the message and throws ProgramExit for run_program to catch.
 */
#include "state/program_exit.h"

#include <cstdio>
#include <cstring>

#include "platform/atomic_file.h"

namespace zeltra {

void release_platform(Program& p) {
  CoreState& c = p.core;
  if (c.port_opened) {
    // Each flag changes before its release call, so a repeated call skips that step.
    c.port_opened = 0;
    p.platform.serial().close();
  }
  // The notification refers to this program, which may end before the platform does.
  p.platform.serial().install_receive_notification([](int, uint8_t) { return 0; });
  if (!c.timers_released) {
    c.timers_released = 1;
    p.platform.timers().release_timers();
  }
  if (c.video_mode_on) {
    c.video_mode_on = 0;
    p.platform.restore_video_mode();
  }
}

void save_or_report(Program& p, const char* path, std::string_view text, const char* cannot_open,
                    const char* cannot_close) {
  report_failed_save(p, save_file_atomically(path, text), cannot_open, cannot_close);
}

void report_failed_save(Program& p, const SaveStatus& s, const char* cannot_open, const char* cannot_close) {
  switch (s.result) {
    case SaveResult::Ok:
      return;
    case SaveResult::CannotOpen:
      // No break is needed: report_error does not return, so control cannot run into the next
      // case.
      report_error(p, cannot_open, s.error);
    case SaveResult::CannotClose:
      report_error(p, cannot_close, s.error);
  }
}

void report_error(Program& p, const char* message, int error_number) {
  // Released first, so that the message is printed after the video mode has been restored.
  release_platform(p);
  std::fprintf(stderr, "ERROR: %s\n", message);
  if (error_number != 0) std::fprintf(stderr, "%s\n", std::strerror(error_number));
  std::fflush(stderr);
  throw ProgramExit{1};
}

}  // namespace zeltra
