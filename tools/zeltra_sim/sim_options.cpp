#include "sim_options.h"

#include <string_view>

namespace zeltra::sim {

bool parse_sim_options(int argc, char** argv, SimOptions& out, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) {
        error = std::string(a) + " needs a value";
        return false;
      }
      into = argv[++i];
      return true;
    };
    if (a == "--single") {
      out.single = true;
    } else if (a == "--redundant") {
      out.single = false;
    } else if (a == "--assume-none") {
      out.assume_none = true;
    } else if (a == "--link") {
      if (!value(out.link_path)) return false;
    } else if (a == "--scenario") {
      if (!value(out.scenario_path)) return false;
    } else if (a == "--log") {
      if (!value(out.log_path)) return false;
    } else if (a == "--order" || a == "-o") {
      std::string order;
      if (!value(order)) return false;
      out.orders.push_back(order);
    } else if (a == "--help" || a == "-h") {
      out.help = true;
    } else {
      error = "unknown option " + std::string(a);
      return false;
    }
  }
  return true;
}

const char* sim_usage() {
  return "usage: zeltra-sim [--single] [--link PATH] [--scenario FILE] [--log FILE]\n"
         "                  [--order ORDER]... [--assume-none]\n"
         "Prints the pseudo-terminal's device path on its first line, then takes orders on\n"
         "standard input (\"help\" lists them). Stops on SIGTERM, SIGINT, SIGHUP or \"quit\".\n";
}

}  // namespace zeltra::sim
