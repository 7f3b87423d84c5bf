#pragma once
#include <string_view>

#include "platform/atomic_file.h"
#include "state/program.h"

namespace zeltra {

// Gives back what start-up took: closes the port, releases the timers and restores the
// display. Safe to call any number of times.
void release_platform(Program& p);

// Writes "ERROR: <message>" to the error stream after the display and the port have been
// released, then the system's reason for `error_number` (an errno) on the next line when it
// is not 0, and ends the program with status 1.
[[noreturn]] void report_error(Program& p, const char* message, int error_number = 0);

// Saves `text` as `path` atomically; a save that fails ends the program through
// report_error with `cannot_open` or `cannot_close` and the system's reason.
void save_or_report(Program& p, const char* path, std::string_view text, const char* cannot_open,
                    const char* cannot_close);
// Ends the program as save_or_report does when `s` is a failed save; nothing otherwise.
void report_failed_save(Program& p, const SaveStatus& s, const char* cannot_open, const char* cannot_close);

}  // namespace zeltra
