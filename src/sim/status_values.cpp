// The values of the status polls: identification, operating, monitor and fault status,
// the pre-select listing and the programmed report.
#include <algorithm>

#include "sim/commands.h"
#include "sim/formats.h"

namespace zeltra::sim {

namespace {

// Row i of the table is bit i of the flags, so reordering a table changes what stored flags mean.
// Each character starts as 8 and gathers the bits of its items: for a transceiver with UL in fault
// and DL not available, the first is 8 + 2 + 64 = 74, "J".
template <std::size_t N>
std::string fault_chars(const std::array<FaultItem, N>& items, const FaultFlags& flags,
                        int count) {
  std::string out(static_cast<std::size_t>(count), '\x08');
  for (std::size_t i = 0; i < N; ++i) {
    const FaultItem& item = items[i];
    const int idx = static_cast<int>(i);
    // An item never reports its fault bit together with its not-available bit.
    if (item.na_bit != 0 && flags.is_na(idx))
      out[item.char_index] = static_cast<char>(out[item.char_index] | item.na_bit);
    else if (flags.has_fault(idx))
      out[item.char_index] = static_cast<char>(out[item.char_index] | item.fault_bit);
  }
  return out;
}

// Rounds to the nearest step: 61750 tenths gives 6175 at step 10 and 2470 at step 25.
long frequency_count(long tenths, int step) { return (tenths + step / 2) / step; }

}  // namespace

// 1 MHz from software major 2 on, 2.5 MHz before. The UCF and DCF settings round to this same
// step, so the count sent in the operating status stands for exactly the stored frequency.
int frequency_step_tenths(const Transceiver& t) {
  return software_major(t.software) >= 2 ? 10 : 25;
}

std::string switch_id_value(const Equipment& eq) {
  const auto& a = eq.transceiver(UnitId::A);
  const auto& b = eq.transceiver(UnitId::B);
  return "\r- " + eq.switch_unit().software + "\rA = " + (a.silent ? "None" : a.software) +
         "\rB = " + (b.silent ? "None" : b.software);
}

std::string switch_operating_value(const Equipment& eq) {
  const SwitchUnit& s = eq.switch_unit();
  // The low four bits hold the selections and the high four say which of them are not available,
  // in the order ULS, ULM, DLS, DLM. All four selections true give 15; ULS not available as well
  // gives 31.
  int bits = 0;
  if (s.uplink_on_a) bits |= 1;
  if (s.uplink_auto) bits |= 2;
  if (s.downlink_on_a) bits |= 4;
  if (s.downlink_auto) bits |= 8;
  for (int i = 0; i < 4; ++i)
    if (s.selection_na[i]) bits |= 16 << i;
  const auto& a = eq.transceiver(UnitId::A);
  const auto& b = eq.transceiver(UnitId::B);
  std::string out = hex2(bits) + hex2(a.address) + hex2(b.address);
  for (const Transceiver* t : {&a, &b}) {
    out += static_cast<char>('0' + baud_code(t->port.baud));
    out += static_cast<char>('0' + parity_code(t->port.parity));
  }
  return out;
}

std::string switch_monitor_value(const SwitchUnit& s) {
  // One factor per SwitchMonitor value, in enum order; a new monitor needs its factor at the same
  // place.
  static constexpr int kFactor[kSwitchMonitorCount] = {69, 69, 39, 213};
  std::string out;
  for (int i = 0; i < kSwitchMonitorCount; ++i) out += hex2(monitor_code(s.monitor[i], kFactor[i], 255));
  return out;
}

std::string switch_fault_value(const Equipment& eq) {
  // Takes the flags from the equipment rather than from the switch unit's own `faults` field,
  // unlike the transceiver's value, which reads its flags directly.
  return fault_chars(kSwitchFaultItems, eq.reported_switch_faults(), kSwitchFaultChars);
}

std::string transceiver_operating_value(const Transceiver& t) {
  const int step = frequency_step_tenths(t);
  std::string out;
  out += t.operating_na[kUcf] ? "FFFF" : hex4(frequency_count(t.ucf_tenths, step));
  out += t.operating_na[kDcf] ? "FFFF" : hex4(frequency_count(t.dcf_tenths, step));
  out += t.operating_na[kUca] ? "FF" : hex2(t.uca_tenths);
  // The program shows the largest tenth below 1.24 n, rounded to a half dB.
  out += t.operating_na[kDca] ? "FF" : hex2(monitor_code(t.dca_tenths, 124, 254));
  char rf = '0';
  // Not available is tested first, so it hides the stored RF state.
  if (t.operating_na[kRf]) rf = '8';
  else if (t.rf == Rf::On) rf = '4';
  else if (t.rf == Rf::WarmUp) rf = '2';
  out += rf;
  static constexpr char kSelDigit[4] = {'0', '2', '4', '8'};
  // Pre-selects 1, 2 and 3 become 2, 4 and 8. A `sel` outside 0 to 3 is sent as none instead of
  // indexing past the table.
  out += kSelDigit[(t.sel >= 0 && t.sel <= 3) ? t.sel : 0];
  return out;
}

std::string transceiver_monitor_value(const Transceiver& t) {
  // The first three factors are never used, because temperatures take the branch for i up to kHpt.
  static constexpr int kFactor[kTrxMonitorCount] = {0, 0, 0, 48, 48, 96, 96, 48};
  std::string out;
  for (int i = 0; i < kTrxMonitorCount; ++i) {
    if (t.monitor_na[i]) {
      out += "FF";
    } else if (i <= kHpt) {
      // Temperatures are sent with 50 added, so 35 degrees is 85, or 55 in hex. Values below -50
      // become 0, and the cap of 254 leaves FF to mean not available.
      out += hex2(std::min(254, std::max(0, t.monitor[i] + 50)));
    } else {
      out += hex2(monitor_code(t.monitor[i], kFactor[i], 254));
    }
  }
  return out;
}

std::string transceiver_fault_value(const Transceiver& t) {
  return fault_chars(kTransceiverFaultItems, t.faults, kTransceiverFaultChars);
}

std::string preselect_listing_value(const Transceiver& t) {
  std::string out;
  for (int k = 0; k < 3; ++k) {
    const Preselect& p = t.preselects[k];
    out += "\r " + std::to_string(k + 1) + " ";
    // An empty slot still gets its number, so the listing has three entries whatever is
    // programmed.
    if (!p.programmed) {
      out += "None";
      continue;
    }
    out += "UCF=" + tenths_text(p.ucf_tenths) + "\rDCF=" + tenths_text(p.dcf_tenths) +
           "\rUCA=" + listing_atten_text(p.uca_tenths) + "\rDCA=" + listing_atten_text(p.dca_tenths);
  }
  return out;
}

// The short form of the listing, on one line: "1 PROG 2 NONE 3 PROG" for the default pre-selects.
std::string programmed_value(const Transceiver& t) {
  std::string out;
  for (int k = 0; k < 3; ++k) {
    if (k > 0) out += ' ';
    out += std::to_string(k + 1) + (t.preselects[k].programmed ? " PROG" : " NONE");
  }
  return out;
}

}  // namespace zeltra::sim
