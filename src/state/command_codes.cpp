#include "state/command_codes.h"

#include <iterator>

#include "state/core_state.h"

namespace zeltra {

namespace {

using K = ReplyKind;
using R = Redraw;

constexpr CommandInfo kCommands[] = {
    // The switch unit.
    {1, kSwitchUnit, "ET_", true, K::SwitchId, R::None, ""},
    {2, kSwitchUnit, "PACOS_", false, K::SwitchOperating, R::StatusSwitch, ""},
    {3, kSwitchUnit, "PACMS_", false, K::SwitchMonitor, R::StatusSwitch, ""},
    {4, kSwitchUnit, "PACFS_", false, K::SwitchFaults, R::StatusSwitch, "SWU"},
    {31, kSwitchUnit, "ASR_", false, K::Address, R::CommUnit, ""},
    {32, kSwitchUnit, "BR_", false, K::Baud, R::CommUnit, ""},
    {33, kSwitchUnit, "PS_", false, K::Parity, R::CommUnit, ""},
    // The lock is also polled from the status page; the comm/util column is drawn only
    // while that page shows.
    {34, kSwitchUnit, "LM_", false, K::Lock, R::CommUnitOnCommPage, ""},

    // Unit A.
    {5, kUnitA, "ET_", false, K::UnitIdA, R::None, ""},
    {6, kUnitA, "PACOS_", false, K::UnitOperating, R::StatusUnit, ""},
    {7, kUnitA, "PACMS_", false, K::UnitMonitor, R::StatusUnit, ""},
    {8, kUnitA, "PACFS_", false, K::UnitFaults, R::StatusUnit, "Unit A"},
    {21, kUnitA, "SEL_", true, K::Preselects, R::PreselectUnit, ""},
    {35, kUnitA, "AS_", false, K::Address, R::CommUnit, ""},
    {36, kUnitA, "BR_", false, K::Baud, R::CommUnit, ""},
    {37, kUnitA, "PS_", false, K::Parity, R::CommUnit, ""},
    {38, kUnitA, "LM_", false, K::Lock, R::CommUnitOnCommPage, ""},
    {39, kUnitA, "RFJ_", false, K::Rfj, R::CommUnit, ""},
    {40, kUnitA, "LFE_", false, K::Lfe, R::CommUnit, ""},
    {50, kUnitA, "PGM_", false, K::Programmed, R::None, ""},
    {60, kUnitA, "XFE_", false, K::Xfe, R::CommUnit, ""},
    {70, kUnitA, "LPE_", false, K::Lpe, R::CommUnit, ""},
    {80, kUnitA, "RSW_", false, K::Rsw, R::CommUnit, ""},

    // Unit B.
    {9, kUnitB, "ET_", false, K::UnitIdB, R::None, ""},
    {10, kUnitB, "PACOS_", false, K::UnitOperating, R::StatusUnit, ""},
    {11, kUnitB, "PACMS_", false, K::UnitMonitor, R::StatusUnit, ""},
    {12, kUnitB, "PACFS_", false, K::UnitFaults, R::StatusUnit, "Unit B"},
    {22, kUnitB, "SEL_", true, K::Preselects, R::PreselectUnit, ""},
    {41, kUnitB, "AS_", false, K::Address, R::CommUnit, ""},
    {42, kUnitB, "BR_", false, K::Baud, R::CommUnit, ""},
    {43, kUnitB, "PS_", false, K::Parity, R::CommUnit, ""},
    {44, kUnitB, "LM_", false, K::Lock, R::CommUnitOnCommPage, ""},
    {45, kUnitB, "RFJ_", false, K::Rfj, R::CommUnit, ""},
    {46, kUnitB, "LFE_", false, K::Lfe, R::CommUnit, ""},
    {51, kUnitB, "PGM_", false, K::Programmed, R::None, ""},
    {61, kUnitB, "XFE_", false, K::Xfe, R::CommUnit, ""},
    {71, kUnitB, "LPE_", false, K::Lpe, R::CommUnit, ""},
    {81, kUnitB, "RSW_", false, K::Rsw, R::CommUnit, ""},

    // Frames that are not polls.
    {kSettingCommandCode, kNoUnit, "", false, K::None, R::None, ""},
    {kTerminalFrameCode, kNoUnit, "", false, K::None, R::None, ""},
    {kAcquireProbeCode, kNoUnit, "", false, K::None, R::None, ""},
};

// A code means one command, and a unit's mnemonic one code: the polls find their codes by
// unit and mnemonic.
constexpr bool table_is_unambiguous() {
  for (auto a = std::begin(kCommands); a != std::end(kCommands); ++a) {
    for (auto b = a + 1; b != std::end(kCommands); ++b) {
      if (a->code == b->code) return false;
      if (a->unit != kNoUnit && a->unit == b->unit &&
          std::string_view(a->mnemonic) == b->mnemonic) {
        return false;
      }
    }
  }
  return true;
}
static_assert(table_is_unambiguous());

}  // namespace

const CommandInfo* command_info(int code) {
  for (const CommandInfo& c : kCommands) {
    if (c.code == code) return &c;
  }
  return nullptr;
}

int command_code(int unit, std::string_view mnemonic) {
  for (const CommandInfo& c : kCommands) {
    if (c.unit == unit && c.mnemonic == mnemonic) return c.code;
  }
  return 0;
}

}  // namespace zeltra
