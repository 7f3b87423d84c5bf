/*
 * Fills the status, pre-select and comm/util tables with their labels, placeholder values and
 * screen positions. Constant layouts hold one set of entries for the switch unit and one for Unit
 * A; Unit B reuses Unit A's with its columns shifted right. Every unit has the same number of
 * entries in a table, so places that the switch unit does not need get a filler or an empty field.
 * A placeholder also fixes how long a text its field can hold later.
 */
#include <cstring>

#include "state/field_tables.h"
#include "state/fields.h"

namespace zeltra {

namespace {

// An entry's index in its layout is the entry number by which the field is later found, so
// reordering a layout changes which field a number means.
struct Entry {
  const char* label;
  const char* value;
  int16_t row;
  int16_t col;
  int16_t width;
};

// Starts from a fresh FieldDesc, so nothing of the field's earlier state survives. The value and
// its terminator must fit in f.value, as the copy does not check the length.
void set(FieldDesc& f, const char* label, const char* value, int row, int col, int width) {
  f = FieldDesc{};
  const std::size_t n = std::strlen(value);
  // The capacity counts the terminator, so trailing blanks in a placeholder reserve room: "XXXX "
  // gives 6, enough for "19200", while "XXXX" would cut it to "1920".
  f.capacity = static_cast<uint8_t>(n + 1);
  std::memcpy(f.value, value, n + 1);
  f.row = static_cast<int16_t>(row);
  f.col = static_cast<int16_t>(col);
  f.label = label;
  f.width = static_cast<int16_t>(width);
}

// Stands in for an entry that the switch unit lacks: a blank label and a one-character value at
// row 0, column 0.
void set_filler(FieldDesc& f) { set(f, " ", "X", 0, 0, 1); }

constexpr Entry kSwitchStatus[kSwitchFaultEntries.last + 1] = {
    {"ULS = ", "X  ", 7, 10, 3},  {"ULM = ", "XXXX", 8, 10, 4}, {"DLS = ", "X  ", 9, 10, 3},
    {"DLM = ", "XXXX", 10, 10, 4}, {"ASA = ", "XXX", 11, 10, 3}, {"ASB = ", "XXX", 12, 10, 3},
    {"XVA = ", "XX.X", 17, 10, 4}, {"XVB = ", "XX.X", 18, 10, 4}, {" 5V = ", "X.X", 19, 10, 4},
    {"32V = ", "XX.X", 20, 10, 4}, {"XVA = ", "XXX", 7, 23, 3},   {"XVB = ", "XXX", 8, 23, 3},
    {"P05 = ", "XXX", 9, 23, 3},   {"P32 = ", "XXX", 10, 23, 3},  {"ULA = ", "XXX", 11, 23, 3},
    {"ULB = ", "XXX", 12, 23, 3},  {"ULS = ", "XXX", 13, 23, 3},  {"DLA = ", "XXX", 14, 23, 3},
    {"DLB = ", "XXX", 15, 23, 3},  {"DLS = ", "XXX", 16, 23, 3},
};

// Columns are Unit A's; Unit B's lie 26 further right.
constexpr Entry kUnitStatus[kStatusEntries] = {
    {"UCF = ", "XXXXX.X", 7, 35, 7}, {" RF = ", "XXX", 8, 35, 3},  {"UCA = ", "XX.X", 9, 35, 4},
    {"DCF = ", "XXXXX.X", 10, 35, 7}, {"DCA = ", "XX.X", 11, 35, 4}, {"SEL = ", "XXXX", 12, 35, 4},
    {"UCT = ", "+XX", 17, 35, 3},     {"DCT = ", "+XX", 18, 35, 3},  {"HPT = ", "+XX", 19, 35, 3},
    {"USV = ", "XX.X", 20, 35, 4},    {"UVV = ", "XX.X", 21, 35, 4}, {"DCV = ", "XX.X", 22, 35, 4},
    {"DVV = ", "XX.X", 23, 35, 4},    {"TIV = ", "XX.X", 24, 35, 4}, {"RST = ", "XXX", 7, 49, 3},
    {" UL = ", "XXX", 8, 49, 3},      {" DL = ", "XXX", 9, 49, 3},   {"PS5 = ", "XXX", 10, 49, 3},
    {"P12 = ", "XXX", 11, 49, 3},     {"HPA = ", "XXX", 12, 49, 3},  {"LNA = ", "XXX", 13, 49, 3},
    {"ULD = ", "XXX", 14, 49, 3},     {"USV = ", "XXX", 15, 49, 3},  {"UVV = ", "XXX", 16, 49, 3},
    {"DLD = ", "XXX", 17, 49, 3},     {"DCV = ", "XXX", 18, 49, 3},  {"DVV = ", "XXX", 19, 49, 3},
    {"ILD = ", "XXX", 20, 49, 3},     {"ITM = ", "XXX", 21, 49, 3},
};

// Three groups of six entries, one for each pre-select, each group 7 rows below the one before.
// Entry 4 is the first group's UCA at row 8; entry 2 * 6 + 4 = 16 is the third group's, at row 22.
constexpr Entry kUnitPreselect[kPreselectEntries] = {
    {"PROG/CLR = ", "NO  ", 6, 40, 4},     {"UCF = ", "XXXXX.X", 8, 35, 7},
    {"DCF = ", "XXXXX.X", 9, 35, 7},       {"      ", "   ", 7, 50, 3},
    {"UCA = ", "XX.X", 8, 49, 4},          {"DCA = ", "XX.X", 9, 49, 4},
    {"PROG/CLR = ", "NO  ", 13, 40, 4},    {"UCF = ", "XXXXX.X", 15, 35, 7},
    {"DCF = ", "XXXXX.X", 16, 35, 7},      {"      ", "   ", 14, 50, 3},
    {"UCA = ", "XX.X", 15, 49, 4},         {"DCA = ", "XX.X", 16, 49, 4},
    {"PROG/CLR = ", "NO  ", 20, 40, 4},    {"UCF = ", "XXXXX.X", 22, 35, 7},
    {"DCF = ", "XXXXX.X", 23, 35, 7},      {"      ", "   ", 21, 50, 3},
    {"UCA = ", "XX.X", 22, 49, 4},         {"DCA = ", "XX.X", 23, 49, 4},
};

// The same five settings, in the same order, as the first five of kUnitComm, so that an entry
// number up to 4 means the same setting for all three units.
constexpr Entry kSwitchComm[5] = {
    {"Address   = ", "X  ", 6, 18, 3},      {"Baud Rate = ", "XXXX ", 7, 18, 5},
    {"Parity    = ", "XX", 8, 18, 2},       {"Acquire Comm? = ", "NO ", 10, 20, 3},
    {"LOCK = ", "XX", 15, 17, 2},
};

// Unit A's columns; Unit B's lie 27 further right. Unit B's address placeholder differs.
constexpr Entry kUnitComm[kCommEntries] = {
    {"Address   = ", "XX ", 6, 44, 3},      {"Baud Rate = ", "XXXX ", 7, 44, 5},
    {"Parity    = ", "XX", 8, 44, 2},       {"Acquire Comm? = ", "NO ", 10, 46, 3},
    {"LOCK = ", "XX", 15, 43, 2},           {" RFJ = ", "XXX", 17, 43, 3},
    {" RSW = ", "XXX  ", 18, 43, 5},        {" LFE = ", "XXX", 19, 43, 3},
    {" LPE = ", "XXX", 20, 43, 3},          {"CLNA = ", "NO ", 21, 43, 3},
    {" XFE = ", "XXX", 23, 43, 3},
};

// Only the column moves: Unit B's UCF status field lands at 35 + 26 = 61, and its comm/util
// address at 44 + 27 = 71.
void set_from(FieldDesc& f, const Entry& e, int col_shift) {
  set(f, e.label, e.value, e.row, e.col + col_shift, e.width);
}

}  // namespace

void init_field_tables(Program& p) {
  for (int e = 0; e < kStatusEntries; ++e) {
    FieldDesc& f = status_field(p, Unit::Switch, e);
    // The switch unit's layout ends with its last fault flag; the entries after that are fillers.
    if (e <= kSwitchFaultEntries.last) {
      set_from(f, kSwitchStatus[e], 0);
    } else {
      set_filler(f);
    }
    set_from(status_field(p, Unit::A, e), kUnitStatus[e], 0);
    set_from(status_field(p, Unit::B, e), kUnitStatus[e], 26);
  }
  for (int e = 0; e < kPreselectEntries; ++e) {
    set_filler(preselect_field(p, Unit::Switch, e));
    set_from(preselect_field(p, Unit::A, e), kUnitPreselect[e], 0);
    set_from(preselect_field(p, Unit::B, e), kUnitPreselect[e], 26);
  }
  for (int e = 0; e < kCommEntries; ++e) {
    FieldDesc& f = comm_field(p, Unit::Switch, e);
    if (e < 5) {
      set_from(f, kSwitchComm[e], 0);
    } else {
      // Unused: all members zero (the label an empty text rather than no text).
      f = FieldDesc{};
      // With capacity 0, set_field_text cuts any text to an empty one, so these entries stay
      // blank.
      f.capacity = 0;
    }
    set_from(comm_field(p, Unit::A, e), kUnitComm[e], 0);
    set_from(comm_field(p, Unit::B, e), kUnitComm[e], 27);
  }
  // Must follow the loop, which has just written Unit A's "XX " here. That placeholder left a
  // capacity of 4, so the three characters fit exactly.
  set_field_text(comm_field(p, Unit::B, 0), "XXX");
}

}  // namespace zeltra
