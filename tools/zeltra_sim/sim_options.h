#pragma once
#include <string>
#include <vector>

namespace zeltra::sim {

struct SimOptions {
  bool single = false;
  bool assume_none = false;
  std::string link_path;
  std::string scenario_path;
  std::string log_path;
  std::vector<std::string> orders;  // run at start, after the set-up
  bool help = false;
  bool version = false;
};

// The command line through getopt_long (long options also as --name=value). False with
// `error` on an option it does not know, one missing its value, or a stray argument.
bool parse_sim_options(int argc, char** argv, SimOptions& out, std::string& error);
const char* sim_usage();

}  // namespace zeltra::sim
