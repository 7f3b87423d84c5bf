#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/serial.h"

namespace zeltra::sim {

enum class Setup { Redundant, Single };

// 0 the switch unit, 1 Unit A (the transceiver of a single set-up), 2 Unit B.
enum class UnitId { Switch = 0, A = 1, B = 2 };

enum class Rf { Off, WarmUp, On };

// One fault-table row: the character of the PACFS_ value it lives in, its fault bit and its
// not-available bit (0: the item cannot be "not available").
struct FaultItem {
  const char* name;
  int char_index;
  uint8_t fault_bit;
  uint8_t na_bit;
};

constexpr std::array<FaultItem, 10> kSwitchFaultItems{{
    {"XVA", 0, 1, 0}, {"XVB", 0, 2, 0}, {"P05", 0, 4, 0}, {"P32", 1, 1, 0},
    {"ULA", 1, 2, 32}, {"ULB", 1, 4, 64}, {"ULS", 2, 1, 16}, {"DLA", 2, 2, 32},
    {"DLB", 2, 4, 64}, {"DLS", 3, 1, 16},
}};
constexpr int kSwitchFaultChars = 4;

constexpr std::array<FaultItem, 15> kTransceiverFaultItems{{
    {"RST", 0, 1, 0}, {"UL", 0, 2, 32}, {"DL", 0, 4, 64}, {"PS5", 1, 1, 0},
    {"P12", 1, 2, 0}, {"HPA", 1, 4, 64}, {"LNA", 2, 1, 16}, {"ULD", 2, 2, 32},
    {"USV", 2, 4, 64}, {"UVV", 3, 1, 16}, {"DLD", 3, 2, 32}, {"DCV", 3, 4, 64},
    {"DVV", 4, 1, 16}, {"ILD", 4, 2, 0}, {"ITM", 4, 4, 0},
}};
constexpr int kTransceiverFaultChars = 5;

// Index of the transceiver items the switch watches.
constexpr int kTrxUl = 1;
constexpr int kTrxDl = 2;
constexpr int kSwUla = 4, kSwUlb = 5, kSwDla = 7, kSwDlb = 8;

// Per-item flags, one bit per row of the unit's fault table.
struct FaultFlags {
  uint32_t fault = 0;
  uint32_t not_available = 0;
  bool has_fault(int item) const { return (fault >> item) & 1u; }
  bool is_na(int item) const { return (not_available >> item) & 1u; }
  void set_fault(int item, bool on) { on ? fault |= 1u << item : fault &= ~(1u << item); }
  void set_na(int item, bool on) {
    on ? not_available |= 1u << item : not_available &= ~(1u << item);
  }
};

// What a unit stores of its own port; in the single set-up these are the line settings.
struct PortSettings {
  long baud = 9600;
  Parity parity = Parity::Even;
  LineSettings line() const {
    LineSettings s;
    s.baud = baud;
    s.parity = parity;
    s.data_bits = parity == Parity::None ? 8 : 7;
    s.stop_bits = 2;
    return s;
  }
};

struct Preselect {
  bool programmed = false;
  long ucf_tenths = 0;  // MHz in tenths
  long dcf_tenths = 0;
  int uca_tenths = 0;   // dB in tenths
  int dca_tenths = 0;
};

// Monitor values of a transceiver, in the order of its PACMS_ reply.
enum TrxMonitor { kUct, kDct, kHpt, kUsv, kUvv, kDcv, kDvv, kTiv, kTrxMonitorCount };
// Operating values that can be "not available" (FFFF / FF / digit 8).
enum TrxOperating { kUcf, kDcf, kUca, kDca, kRf, kTrxOperatingCount };

struct Transceiver {
  int address = 2;
  PortSettings port;
  std::string software = "TRX-4400 SW_2.0";
  bool silent = false;
  bool locked = false;

  long ucf_tenths = 61750;
  long dcf_tenths = 39500;
  int uca_tenths = 125;
  int dca_tenths = 30;
  Rf rf = Rf::On;
  int sel = 1;  // 0 none, else the pre-select in use
  std::array<bool, kTrxOperatingCount> operating_na{};

  // Temperatures in whole degrees C, voltages in tenths of a volt.
  std::array<int, kTrxMonitorCount> monitor{35, 33, 48, 110, 112, 150, 152, 115};
  std::array<bool, kTrxMonitorCount> monitor_na{};

  FaultFlags faults;
  std::array<Preselect, 3> preselects{{{true, 61750, 39500, 125, 30}, {}, {true, 62000, 39750, 100, 0}}};

  int rfj = 0;
  bool rsw_dep = true;
  bool lfe = false;
  bool lpe = false;
  bool xfe = false;
};

// Monitor values of the switch unit, in the order of its PACMS_ reply (tenths of a volt).
enum SwitchMonitor { kXva, kXvb, kP5, kP32, kSwitchMonitorCount };

struct SwitchUnit {
  int address = 1;
  PortSettings port;
  std::string software = "SWU-880 SW_1.4";
  bool silent = false;
  bool locked = false;

  bool uplink_on_a = true;
  bool uplink_auto = true;
  bool downlink_on_a = true;
  bool downlink_auto = true;
  // Not-available flags of the four selection items: ULS, ULM, DLS, DLM.
  std::array<bool, 4> selection_na{};

  std::array<int, kSwitchMonitorCount> monitor{120, 120, 49, 319};
  FaultFlags faults;
};

}  // namespace zeltra::sim
