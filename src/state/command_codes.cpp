/*
 * Ties each command code to the poll it stands for and to what happens with the reply, in one
 * constant table read in two directions. command_info goes from a code to its whole row,
 * command_code from a unit and mnemonic back to the code. Both scan from the top and take the
 * first match, which is enough because a compile-time check rejects a table with duplicates.
 */
#include "state/command_codes.h"

#include <iterator>

#include "state/core_state.h"

namespace zeltra {

namespace {

using K = ReplyKind;
using R = Redraw;

// Only the SEL_ polls and the switch unit's ET_ take the long time-out, and only the PACFS_ rows
// carry a log name. The rows are grouped by unit, not sorted by code, so a row's position says
// nothing about its code.
constexpr CommandInfo kCommands[] = {
    // The switch unit.
    {1, Unit::Switch, "ET_", true, K::SwitchId, R::None, ""},
    {2, Unit::Switch, "PACOS_", false, K::SwitchOperating, R::StatusSwitch, ""},
    {3, Unit::Switch, "PACMS_", false, K::SwitchMonitor, R::StatusSwitch, ""},
    {4, Unit::Switch, "PACFS_", false, K::SwitchFaults, R::StatusSwitch, "SWU"},
    {31, Unit::Switch, "ASR_", false, K::Address, R::CommUnit, ""},
    {32, Unit::Switch, "BR_", false, K::Baud, R::CommUnit, ""},
    {33, Unit::Switch, "PS_", false, K::Parity, R::CommUnit, ""},
    // The lock is also polled from the status page; the comm/util column is drawn only
    // while that page shows.
    {34, Unit::Switch, "LM_", false, K::Lock, R::CommUnitOnCommPage, ""},

    // Unit A.
    {5, Unit::A, "ET_", false, K::UnitIdA, R::None, ""},
    {6, Unit::A, "PACOS_", false, K::UnitOperating, R::StatusUnit, ""},
    {7, Unit::A, "PACMS_", false, K::UnitMonitor, R::StatusUnit, ""},
    {8, Unit::A, "PACFS_", false, K::UnitFaults, R::StatusUnit, "Unit A"},
    {21, Unit::A, "SEL_", true, K::Preselects, R::PreselectUnit, ""},
    {35, Unit::A, "AS_", false, K::Address, R::CommUnit, ""},
    {36, Unit::A, "BR_", false, K::Baud, R::CommUnit, ""},
    {37, Unit::A, "PS_", false, K::Parity, R::CommUnit, ""},
    {38, Unit::A, "LM_", false, K::Lock, R::CommUnitOnCommPage, ""},
    {39, Unit::A, "RFJ_", false, K::Rfj, R::CommUnit, ""},
    {40, Unit::A, "LFE_", false, K::Lfe, R::CommUnit, ""},
    {50, Unit::A, "PGM_", false, K::Programmed, R::None, ""},
    {60, Unit::A, "XFE_", false, K::Xfe, R::CommUnit, ""},
    {70, Unit::A, "LPE_", false, K::Lpe, R::CommUnit, ""},
    {80, Unit::A, "RSW_", false, K::Rsw, R::CommUnit, ""},

    // Unit B.
    {9, Unit::B, "ET_", false, K::UnitIdB, R::None, ""},
    {10, Unit::B, "PACOS_", false, K::UnitOperating, R::StatusUnit, ""},
    {11, Unit::B, "PACMS_", false, K::UnitMonitor, R::StatusUnit, ""},
    {12, Unit::B, "PACFS_", false, K::UnitFaults, R::StatusUnit, "Unit B"},
    {22, Unit::B, "SEL_", true, K::Preselects, R::PreselectUnit, ""},
    {41, Unit::B, "AS_", false, K::Address, R::CommUnit, ""},
    {42, Unit::B, "BR_", false, K::Baud, R::CommUnit, ""},
    {43, Unit::B, "PS_", false, K::Parity, R::CommUnit, ""},
    {44, Unit::B, "LM_", false, K::Lock, R::CommUnitOnCommPage, ""},
    {45, Unit::B, "RFJ_", false, K::Rfj, R::CommUnit, ""},
    {46, Unit::B, "LFE_", false, K::Lfe, R::CommUnit, ""},
    {51, Unit::B, "PGM_", false, K::Programmed, R::None, ""},
    {61, Unit::B, "XFE_", false, K::Xfe, R::CommUnit, ""},
    {71, Unit::B, "LPE_", false, K::Lpe, R::CommUnit, ""},
    {81, Unit::B, "RSW_", false, K::Rsw, R::CommUnit, ""},

    // Frames that are not polls.
    {kSettingCommandCode, std::nullopt, "", false, K::None, R::None, ""},
    {kTerminalFrameCode, std::nullopt, "", false, K::None, R::None, ""},
    {kAcquireProbeCode, std::nullopt, "", false, K::None, R::None, ""},
};

// A code means one command, and a unit's mnemonic one code: the polls find their codes by
// unit and mnemonic.
constexpr bool table_is_unambiguous() {
  for (auto a = std::begin(kCommands); a != std::end(kCommands); ++a) {
    for (auto b = a + 1; b != std::end(kCommands); ++b) {
      if (a->code == b->code) return false;
      // Rows without a unit skip this test: the three frames that are not polls share an empty
      // mnemonic and would clash. One side is wrapped in a string_view so that the characters are
      // compared, not the pointers.
      if (a->unit && a->unit == b->unit && std::string_view(a->mnemonic) == b->mnemonic) {
        return false;
      }
    }
  }
  return true;
}
// A duplicate stops the build; otherwise the later row would be hidden behind the earlier one in
// both searches.
static_assert(table_is_unambiguous());

}  // namespace

// The pointer leads into the constant table, so it stays valid for the whole run.
const CommandInfo* command_info(int code) {
  for (const CommandInfo& c : kCommands) {
    if (c.code == code) return &c;
  }
  return nullptr;
}

// A row without a unit never equals the unit asked for, so an empty mnemonic finds nothing.
// Unit::B with "LM_" passes 34 and 38 and yields 44. No row has code 0, which leaves it free to
// mean "not found".
int command_code(Unit unit, std::string_view mnemonic) {
  for (const CommandInfo& c : kCommands) {
    if (c.unit == unit && c.mnemonic == mnemonic) return c.code;
  }
  return 0;
}

}  // namespace zeltra
