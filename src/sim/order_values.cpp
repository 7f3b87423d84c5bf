// The values the set order writes by name, each with the words or range it takes.
#include "sim/order_values.h"

#include "sim/formats.h"
#include "sim/setting_args.h"

namespace zeltra::sim {

namespace {

// Even entries of kSel choose A or B and odd ones AUTO or MAN, so the parity of i picks both the
// parser and the error text. An empty return means the value was set.
std::string set_switch_value(SwitchUnit& s, const std::string& name, const std::string& v) {
  static const char* kSel[4] = {"ULS", "ULM", "DLS", "DLM"};
  for (int i = 0; i < 4; ++i) {
    if (name != kSel[i]) continue;
    if (v == "NA") {
      // NA raises the flag alone and keeps the stored position; a later real value overwrites that
      // position and lowers the flag.
      s.selection_na[i] = true;
      return "";
    }
    const auto b = (i % 2 == 0) ? parse_a_b(v) : parse_auto_man(v);
    if (!b) return name + (i % 2 == 0 ? " takes A, B or NA" : " takes AUTO, MAN or NA");
    s.selection_na[i] = false;
    bool& field = i == 0 ? s.uplink_on_a : i == 1 ? s.uplink_auto : i == 2 ? s.downlink_on_a : s.downlink_auto;
    field = *b;
    return "";
  }
  return "no value " + name + " on the switch unit";
}

std::string set_transceiver_value(Transceiver& t, const std::string& name, const std::string& v) {
  const bool na = v == "NA";
  // Hands back the flag itself, so the lines below can assign through it.
  auto op = [&](TrxOperating which) -> bool& { return t.operating_na[which]; };
  if (name == "UCF" || name == "DCF") {
    // The comma sets the flag first and then returns the empty text that means done.
    if (na) return op(name == "UCF" ? kUcf : kDcf) = true, "";
    const auto f = parse_fixed(v, 1);
    // Tenths of a MHz: "6175.0" becomes 61750 and the ceiling is 9999.9. No lower test is needed
    // because parse_fixed takes no minus sign.
    if (!f || *f > 99999) return "frequency in MHz, such as 6175.0";
    op(name == "UCF" ? kUcf : kDcf) = false;
    (name == "UCF" ? t.ucf_tenths : t.dcf_tenths) = *f;
    return "";
  }
  if (name == "UCA" || name == "DCA") {
    if (na) return op(name == "UCA" ? kUca : kDca) = true, "";
    const auto a = parse_fixed(v, 1);
    // Tenths of a dB, so UCA goes up to 25.4 and DCA up to 31.0. The check comes before both
    // writes, so a refused value leaves the flag and the number as they were.
    if (!a || *a > (name == "UCA" ? 254 : 310)) return "attenuation in dB, such as 12.5";
    op(name == "UCA" ? kUca : kDca) = false;
    (name == "UCA" ? t.uca_tenths : t.dca_tenths) = static_cast<int>(*a);
    return "";
  }
  if (name == "RF") {
    if (na) return op(kRf) = true, "";
    if (v == "ON") t.rf = Rf::On;
    else if (v == "OFF") t.rf = Rf::Off;
    else if (v == "WRM") t.rf = Rf::WarmUp;
    else return "RF takes ON, OFF, WRM or NA";
    op(kRf) = false;
    return "";
  }
  if (name == "SEL") {
    const auto k = parse_int_in(v, 0, 3);
    if (!k) return "SEL takes 0 to 3";
    t.sel = *k;
    return "";
  }
  if (name == "RFJ") {
    const auto k = parse_int_in(v, 0, 255);
    if (!k) return "RFJ takes 0 to 255";
    t.rfj = *k;
    return "";
  }
  if (name == "RSW") {
    if (v != "DEP" && v != "INDEP") return "RSW takes DEP or INDEP";
    t.rsw_dep = v == "DEP";
    return "";
  }
  if (name == "LFE" || name == "LPE" || name == "XFE") {
    const auto on = parse_on_off(v);
    if (!on) return name + " takes ON or OFF";
    (name == "LFE" ? t.lfe : name == "LPE" ? t.lpe : t.xfe) = *on;
    return "";
  }
  return "no value " + name + " on a transceiver";
}

}  // namespace

// The result points into eq, so writing through it changes the model directly. It must not be used
// after eq is gone.
std::optional<MonitorRef> monitor_ref(Equipment& eq, UnitId u, std::string_view name) {
  if (u == UnitId::Switch) {
    static const char* kNames[kSwitchMonitorCount] = {"XVA", "XVB", "5V", "32V"};
    // Upper limits in tenths of a volt, in the order of kNames: 175 is 17.5 V. The same index also
    // selects the monitor, so names, limits and monitors must stay aligned.
    static constexpr int kHi[kSwitchMonitorCount] = {175, 175, 99, 543};
    for (int i = 0; i < kSwitchMonitorCount; ++i)
      if (name == kNames[i]) return MonitorRef{&eq.switch_unit().monitor[i], nullptr, 1, 0, kHi[i]};
    return std::nullopt;
  }
  static const char* kNames[kTrxMonitorCount] = {"UCT", "DCT", "HPT", "USV",
                                                 "UVV", "DCV", "DVV", "TIV"};
  static constexpr int kHi[kTrxMonitorCount] = {204, 204, 204, 121, 121, 243, 243, 121};
  Transceiver& t = eq.transceiver(u);
  // Entries up to kHpt are temperatures in whole degrees that may fall to -50; those after it are
  // tenths of a volt starting at 0.
  for (int i = 0; i < kTrxMonitorCount; ++i)
    if (name == kNames[i])
      return MonitorRef{&t.monitor[i], &t.monitor_na[i], i <= kHpt ? 0 : 1, i <= kHpt ? -50 : 0, kHi[i]};
  return std::nullopt;
}

std::optional<long> signed_fixed(std::string_view text, int decimals) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // The sign is already off, so a second one is refused here. Rounding works on the magnitude:
  // "-12.55" at one decimal becomes -126, away from zero.
  const auto v = parse_fixed(text, decimals);
  if (!v) return std::nullopt;
  return negative ? -*v : *v;
}

std::string set_value(Equipment& eq, UnitId u, const std::string& name, const std::string& v) {
  // Monitor names are tried first; a name that is not one goes on to the switch or transceiver
  // values.
  if (auto ref = monitor_ref(eq, u, name)) {
    // A monitor without a flag does not take this path: "NA" then fails as a number and is refused
    // as out of range.
    if (v == "NA" && ref->na) return *ref->na = true, "";
    const auto n = signed_fixed(v, ref->decimals);
    if (!n || *n < ref->lo || *n > ref->hi) return "value out of range for " + name;
    *ref->value = static_cast<int>(*n);
    // A number makes the value available again.
    if (ref->na) *ref->na = false;
    return "";
  }
  return u == UnitId::Switch ? set_switch_value(eq.switch_unit(), name, v)
                             : set_transceiver_value(eq.transceiver(u), name, v);
}

}  // namespace zeltra::sim
