/*
 * Reads the command line and then hands control to the program proper. A lone --help or --version
 * prints to standard output and ends with status 0, while other arguments end with status 2.
 * Without arguments, main builds the POSIX platform and passes run_program's result on as the exit
 * status.
 */
#include <cstdio>
#include <cstring>

#include "adapters/posix_platform.h"
#include "core/main_loop.h"

namespace {

constexpr const char* kUsage = "usage: zeltra [--help | --version]\n";

void print_help() {
  // The adjacent literals join into one format string whose single %s takes kUsage; a percent sign
  // added to this text must be written %%.
  std::printf(
      "%s"
      "Monitor-and-control terminal for a redundancy switch unit with two transceivers, or\n"
      "a single transceiver, on a serial line. Without arguments it runs in the current\n"
      "folder (zeltra.ini, zeltra.flt, zeltra.key) and asks for its settings at start.\n"
      "\n"
      "  --help     show this text and exit\n"
      "  --version  show the version and exit\n"
      "\n"
      "Environment:\n"
      "  ZELTRA_COM1 ... ZELTRA_COM4  the devices behind COM1 to COM4 (/dev/ttyS0 ...);\n"
      "                 a USB adapter best by /dev/serial/by-id/...\n"
      "  ZELTRA_DISPLAY  terminal, window (package zeltra-window) or headless\n"
      "  ZELTRA_HEADLESS_PNG, ZELTRA_HEADLESS_TEXT  headless: where the screen is written\n"
      "                 (PNG, text) on restore and on SIGUSR1\n"
      "  ZELTRA_TRAFFIC_LOG  a file for every frame sent and every byte received\n"
      "  ZELTRA_CONFIRM  0 turns off the confirmation of hazardous commands\n"
      "  ZELTRA_METRICS  a Prometheus text file written after each poll cycle\n"
      "  ZELTRA_SYSLOG, ZELTRA_SYSLOG_FACILITY  events through syslog (facility local0)\n"
      "The serial device needs read and write access: the dialout group.\n"
      "See zeltra(1).\n",
      kUsage);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    print_help();
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("zeltra %s\n", ZELTRA_VERSION);
    return 0;
  }
  if (argc > 1) {
    // The complaint goes to standard error, so a script that captures standard output does not
    // take it for a result.
    std::fprintf(stderr, "zeltra: unknown argument '%s'\n%s", argv[1], kUsage);
    return 2;
  }
  // Held in main, so the platform outlives the whole of run_program.
  auto platform = zeltra::make_posix_platform();
  return zeltra::run_program(*platform);
}
