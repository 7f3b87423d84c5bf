/*
 * Turns the command line into a SimOptions and supplies the usage text. kOptions maps each long
 * option to a code, and the parse loop switches on that code to fill the output. Parsing stops at
 * the first error and leaves the fields set so far as they are, so the output counts only when
 * true is returned.
 */
#include "sim_options.h"

#include <getopt.h>

#include <string>

namespace zeltra::sim {

namespace {

// Starts at 256, above the character codes, so none of these can collide with 'o', 'h' or 'V'.
enum LongOnly { kSingle = 256, kRedundant, kAssumeNone, kLink, kScenario, kLog };

constexpr option kOptions[] = {
    {"single", no_argument, nullptr, kSingle},
    {"redundant", no_argument, nullptr, kRedundant},
    {"assume-none", no_argument, nullptr, kAssumeNone},
    {"link", required_argument, nullptr, kLink},
    {"scenario", required_argument, nullptr, kScenario},
    {"log", required_argument, nullptr, kLog},
    {"order", required_argument, nullptr, 'o'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

bool parse_sim_options(int argc, char** argv, SimOptions& out, std::string& error) {
  opterr = 0;  // the caller prints the error, with the usage
  optind = 0;  // from the start, also when called again
  for (;;) {
    // The "+" stops at the first word that is no option instead of reordering argv; the ":" makes
    // a missing value come back as ':' and not as '?'.
    const int c = getopt_long(argc, argv, "+:o:hV", kOptions, nullptr);
    if (c == -1) break;
    switch (c) {
      case kSingle: out.single = true; break;
      // Clears what an earlier --single set: of the two, the last one given wins.
      case kRedundant: out.single = false; break;
      case kAssumeNone: out.assume_none = true; break;
      case kLink: out.link_path = optarg; break;
      case kScenario: out.scenario_path = optarg; break;
      case kLog: out.log_path = optarg; break;
      case 'o': out.orders.emplace_back(optarg); break;
      case 'h': out.help = true; break;
      case 'V': out.version = true; break;
      case ':':
        error = std::string(argv[optind - 1]) + " needs a value";
        return false;
      default:
        error = "unknown option " + std::string(argv[optind - 1]);
        return false;
    }
  }
  if (optind < argc) {
    error = "unexpected argument " + std::string(argv[optind]);
    return false;
  }
  return true;
}

const char* sim_usage() {
  return "usage: zeltra-sim [--single | --redundant] [--link PATH] [--scenario FILE]\n"
         "                  [--log FILE] [-o|--order ORDER]... [--assume-none]\n"
         "       zeltra-sim -h|--help | -V|--version\n"
         "Prints the pseudo-terminal's device path on its first line, then takes orders on\n"
         "standard input (\"help\" lists them). Stops on SIGTERM, SIGINT, SIGHUP or \"quit\".\n";
}

}  // namespace zeltra::sim
