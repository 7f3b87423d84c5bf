#pragma once
#include <string>
#include <string_view>

#include "state/program.h"
#include "state/settings_file.h"

namespace zeltra {

// Answers and file lines are read into bounded buffers of these sizes (terminator included).
constexpr std::size_t kAnswerCapacity = 148;
constexpr std::size_t kSettingsLineMax = 99;

// Reads "zeltra.ini" by line position into `c`, nothing shown; a missing file leaves every
// value as it was.
enum class SettingsRead { Read, Missing, CloseFailed };
SettingsRead read_settings_lines(Config& c);

// Reads "zeltra.ini" by line position; a missing file leaves every value as it was and says
// so at row 6.
void read_settings_file(Program& p);

// Asks for every setting at rows 7 to 14 and writes "zeltra.ini" anew.
void run_setup_dialogue(Program& p);

// Applies one line of the file (position 1 to 6) to the configuration.
void apply_settings_line(Config& c, int position, std::string_view line);

// What is wrong with one line of the file (position 1 to 6) for the operator, in words
// ("address 4294967303 is out of range 1-255"); empty when the value is understood and in
// range. The line is applied by its rule all the same.
std::string settings_line_problem(int position, std::string_view line);

// Empty when the configured addresses give at least one unit an address of 1 to 255;
// otherwise what the operator is to know (nothing can be polled).
std::string unreachable_setup_problem(const Config& c);

// The answer rules of the dialogue, one per question.
uint8_t redundant_answer(std::string_view answer);
int address_answer(std::string_view answer);
int com_port_answer(std::string_view answer);
void baud_answer(Config& c, std::string_view answer);
ParityIndex parity_answer(std::string_view answer);
uint8_t display_answer(std::string_view answer);

}  // namespace zeltra
