#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

namespace zeltra {

// The pages by their codes (current_screen, the page a reply belongs to).
enum Screen : int {
  kStatusScreen = 1,
  kPreselectScreen = 2,
  kCommScreen = 3,
  kTerminalScreen = 4,
  kFaultLogScreen = 5,
  kKeysScreen = 6,
};

// The pages of fields, whose units the poll schedule serves.
constexpr bool is_field_page(int screen) {
  return screen >= kStatusScreen && screen <= kCommScreen;
}

// One value shown on the status, pre-select or comm/util page.
struct FieldDesc {
  static constexpr std::size_t kValueSize = 8;  // longest placeholder "XXXXX.X" + NUL
  char value[kValueSize] = {};
  uint8_t capacity = 1;       // placeholder length + 1; no writer goes past it
  int16_t row = 0;
  int16_t col = 0;
  const char* label = "";
  int16_t width = 0;
  uint8_t shown = 0;
  uint8_t fault_latched = 0;
};

constexpr int kStatusEntries = 29;
constexpr int kPreselectEntries = 18;
constexpr int kCommEntries = 11;
constexpr std::size_t kUnitIdSize = 18;  // 17 characters + NUL

struct FaultRecord {
  char date[9] = {};
  char time[9] = {};
  char equipment[8] = {};
  char fault_text[34] = {};
};

// The fault list: std::list is a circular doubly linked list through a sentinel, which
// stands for the head record (end() is the head).
struct FaultLog {
  std::list<FaultRecord> records;
  std::list<FaultRecord>::iterator fault_selected_entry = records.end();
  int fault_count = 0;
  int fault_top_number = 0;
  int fault_selected_number = 0;
};

// Operator screens: geometry, field tables, selection, unit header texts and the fault log.
struct ScreenState {
  int width = 640;  // pixels, as the console reports them
  int height = 480;

  int current_screen = 0;  // a Screen; 0 before the first page
  int sel_unit = 0;
  int sel_entry = 0;
  int edit_pos = 1;

  std::array<FieldDesc, 3 * kStatusEntries> status_fields{};
  std::array<FieldDesc, 3 * kPreselectEntries> preselect_fields{};
  std::array<FieldDesc, 3 * kCommEntries> comm_fields{};

  char unit_id_text[3][kUnitIdSize] = {};

  FaultLog fault_log;
};

}  // namespace zeltra
