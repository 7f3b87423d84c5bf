#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

#include "state/unit.h"

namespace zeltra {

// The pages. Each has a code (the enumerator's number) for the places that need a number;
// screen_code and screen_of_code are the conversions.
enum class Screen : int {
  None = 0,  // before the first page
  Status = 1,
  Preselect = 2,
  CommUtil = 3,
  Terminal = 4,
  FaultLog = 5,
  Keys = 6,
};

constexpr int screen_code(Screen s) { return static_cast<int>(s); }
// The page of a code; Screen::None for a code that is no page's.
constexpr Screen screen_of_code(int code) {
  return code >= screen_code(Screen::Status) && code <= screen_code(Screen::Keys)
             ? static_cast<Screen>(code)
             : Screen::None;
}

// The pages of fields, whose units the poll schedule serves.
constexpr bool is_field_page(Screen screen) {
  return screen == Screen::Status || screen == Screen::Preselect || screen == Screen::CommUtil;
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

// Entries of a status table, first to last.
struct EntryRange {
  int first;
  int last;
  constexpr bool holds(int entry) const { return entry >= first && entry <= last; }
};
// The switch unit's status entries: operating values, monitor voltages, fault flags; the
// entries after them are unused.
constexpr EntryRange kSwitchOperatingEntries{0, 5};
constexpr EntryRange kSwitchMonitorEntries{6, 9};
constexpr EntryRange kSwitchFaultEntries{10, 19};
// A transceiver's: operating values, monitor temperatures and voltages, fault flags.
constexpr EntryRange kUnitOperatingEntries{0, 5};
constexpr EntryRange kUnitTemperatureEntries{6, 8};
constexpr EntryRange kUnitVoltageEntries{9, 13};
constexpr EntryRange kUnitFaultEntries{14, 28};
static_assert(kUnitFaultEntries.last == kStatusEntries - 1);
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
  // What zeltra.flt holds. While `file_matches`, the file reads back as the list without
  // its last `unsaved` records and has `file_size` bytes, so those records are appended to
  // it; a change elsewhere in the list (F8, F9, a record inserted in the middle) or a file
  // that had to be repaired clears it, and the next save replaces the whole file.
  bool file_matches = false;
  std::size_t unsaved = 0;
  std::uint64_t file_size = 0;
};

// Row 28's message: what it says, in which colour, and whether the next key ends it.
struct MessageLine {
  std::string text;  // at most one row
  int colour = 0;
  bool until_key = false;
};

// Row 29: the order in which the fault flags last turned to "FLT", so that the standing
// faults are listed newest first.
struct AlarmLine {
  PerUnit<std::array<uint32_t, kStatusEntries>> fault_order;  // per status field; 0 never
  uint32_t last_order = 0;
  std::string drawn;  // what row 29 shows, so that an unchanged line is not drawn again
};

// Operator screens: geometry, field tables, selection, unit header texts and the fault log.
struct ScreenState {
  int width = 640;  // pixels, as the console reports them
  int height = 480;

  Screen current_screen = Screen::None;
  Unit sel_unit = Unit::Switch;
  int sel_entry = 0;
  int edit_pos = 1;

  std::array<FieldDesc, 3 * kStatusEntries> status_fields{};
  std::array<FieldDesc, 3 * kPreselectEntries> preselect_fields{};
  std::array<FieldDesc, 3 * kCommEntries> comm_fields{};

  PerUnit<char[kUnitIdSize]> unit_id_text;

  FaultLog fault_log;

  MessageLine message;
  AlarmLine alarm;
  // When the banner closed by itself (monotonic), for the key that comes just too late for
  // it; -1 when it did not or that moment is over.
  int64_t banner_timed_out_us = -1;
};

}  // namespace zeltra
