// The simulator's orders: a small command language over the equipment model, used by the
// prompt, by scenario files and by tests.
#include "sim/orders.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "sim/commands.h"
#include "sim/formats.h"
#include "sim/setting_args.h"

namespace zeltra::sim {

namespace {

constexpr std::size_t kMaxSoftwareText = 24;

std::vector<std::string> split(std::string_view line) {
  std::vector<std::string> words;
  std::string w;
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (!w.empty()) words.push_back(std::move(w)), w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) words.push_back(std::move(w));
  return words;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string error(const std::string& what) { return "error: " + what; }

std::optional<UnitId> unit_of(const std::string& w) {
  if (w == "S" || w == "SWU" || w == "SWITCH") return UnitId::Switch;
  if (w == "A" || w == "T") return UnitId::A;
  if (w == "B") return UnitId::B;
  return std::nullopt;
}

template <std::size_t N>
int item_index(const std::array<FaultItem, N>& items, const std::string& name) {
  for (std::size_t i = 0; i < N; ++i)
    if (name == items[i].name) return static_cast<int>(i);
  return -1;
}

// A signed decimal scaled by 10^decimals.
std::optional<long> signed_fixed(std::string_view text, int decimals) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const auto v = parse_fixed(text, decimals);
  if (!v) return std::nullopt;
  return negative ? -*v : *v;
}

struct ValueRef {
  int* value = nullptr;  // monitor value
  bool* na = nullptr;
  int decimals = 0;      // 0: whole degrees, 1: tenths of a volt
  int lo = 0, hi = 0;
};

std::optional<ValueRef> monitor_ref(Equipment& eq, UnitId u, const std::string& name) {
  if (u == UnitId::Switch) {
    static const char* kNames[kSwitchMonitorCount] = {"XVA", "XVB", "5V", "32V"};
    static constexpr int kHi[kSwitchMonitorCount] = {175, 175, 99, 543};
    for (int i = 0; i < kSwitchMonitorCount; ++i)
      if (name == kNames[i]) return ValueRef{&eq.switch_unit().monitor[i], nullptr, 1, 0, kHi[i]};
    return std::nullopt;
  }
  static const char* kNames[kTrxMonitorCount] = {"UCT", "DCT", "HPT", "USV",
                                                 "UVV", "DCV", "DVV", "TIV"};
  static constexpr int kHi[kTrxMonitorCount] = {204, 204, 204, 121, 121, 243, 243, 121};
  Transceiver& t = eq.transceiver(u);
  for (int i = 0; i < kTrxMonitorCount; ++i)
    if (name == kNames[i])
      return ValueRef{&t.monitor[i], &t.monitor_na[i], i <= kHpt ? 0 : 1, i <= kHpt ? -50 : 0, kHi[i]};
  return std::nullopt;
}

std::string set_switch_value(SwitchUnit& s, const std::string& name, const std::string& v) {
  static const char* kSel[4] = {"ULS", "ULM", "DLS", "DLM"};
  for (int i = 0; i < 4; ++i) {
    if (name != kSel[i]) continue;
    if (v == "NA") {
      s.selection_na[i] = true;
      return "";
    }
    const auto b = (i % 2 == 0) ? parse_a_b(v) : parse_auto_man(v);
    if (!b) return error(name + (i % 2 == 0 ? " takes A, B or NA" : " takes AUTO, MAN or NA"));
    s.selection_na[i] = false;
    bool& field = i == 0 ? s.uplink_on_a : i == 1 ? s.uplink_auto : i == 2 ? s.downlink_on_a : s.downlink_auto;
    field = *b;
    return "";
  }
  return error("no value " + name + " on the switch unit");
}

std::string set_transceiver_value(Transceiver& t, const std::string& name, const std::string& v) {
  const bool na = v == "NA";
  auto op = [&](TrxOperating which) -> bool& { return t.operating_na[which]; };
  if (name == "UCF" || name == "DCF") {
    if (na) return op(name == "UCF" ? kUcf : kDcf) = true, "";
    const auto f = parse_fixed(v, 1);
    if (!f || *f > 99999) return error("frequency in MHz, such as 6175.0");
    op(name == "UCF" ? kUcf : kDcf) = false;
    (name == "UCF" ? t.ucf_tenths : t.dcf_tenths) = *f;
    return "";
  }
  if (name == "UCA" || name == "DCA") {
    if (na) return op(name == "UCA" ? kUca : kDca) = true, "";
    const auto a = parse_fixed(v, 1);
    if (!a || *a > (name == "UCA" ? 254 : 310)) return error("attenuation in dB, such as 12.5");
    op(name == "UCA" ? kUca : kDca) = false;
    (name == "UCA" ? t.uca_tenths : t.dca_tenths) = static_cast<int>(*a);
    return "";
  }
  if (name == "RF") {
    if (na) return op(kRf) = true, "";
    if (v == "ON") t.rf = Rf::On;
    else if (v == "OFF") t.rf = Rf::Off;
    else if (v == "WRM") t.rf = Rf::WarmUp;
    else return error("RF takes ON, OFF, WRM or NA");
    op(kRf) = false;
    return "";
  }
  if (name == "SEL") {
    const auto k = parse_int_in(v, 0, 3);
    if (!k) return error("SEL takes 0 to 3");
    t.sel = *k;
    return "";
  }
  if (name == "RFJ") {
    const auto k = parse_int_in(v, 0, 255);
    if (!k) return error("RFJ takes 0 to 255");
    t.rfj = *k;
    return "";
  }
  if (name == "RSW") {
    if (v != "DEP" && v != "INDEP") return error("RSW takes DEP or INDEP");
    t.rsw_dep = v == "DEP";
    return "";
  }
  if (name == "LFE" || name == "LPE" || name == "XFE") {
    const auto on = parse_on_off(v);
    if (!on) return error(name + " takes ON or OFF");
    (name == "LFE" ? t.lfe : name == "LPE" ? t.lpe : t.xfe) = *on;
    return "";
  }
  return error("no value " + name + " on a transceiver");
}

// preselect UNIT K UCF DCF UCA DCA, or preselect UNIT K NONE.
std::string set_preselect(Transceiver& t, const std::vector<std::string>& w) {
  const char* usage = "preselect UNIT 1-3 UCF DCF UCA DCA (MHz, dB), or preselect UNIT 1-3 NONE";
  const auto k = w.size() >= 3 ? parse_int_in(w[2], 1, 3) : std::nullopt;
  if (!k) return error(usage);
  Preselect& p = t.preselects[*k - 1];
  if (w.size() == 4 && w[3] == "NONE") {
    p = Preselect{};
    if (t.sel == *k) t.sel = 0;
    return "";
  }
  if (w.size() != 7) return error(usage);
  const auto ucf = parse_fixed(w[3], 1), dcf = parse_fixed(w[4], 1);
  const auto uca = parse_fixed(w[5], 1), dca = parse_fixed(w[6], 1);
  if (!ucf || !dcf || !uca || !dca || *ucf > 99999 || *dcf > 99999 || *uca > 254 || *dca > 310)
    return error(usage);
  p = Preselect{true, *ucf, *dcf, static_cast<int>(*uca), static_cast<int>(*dca)};
  return "";
}

std::string show(const Equipment& eq) {
  auto port = [](const PortSettings& p) {
    return std::string(baud_text(p.baud)) + " " + parity_text(p.parity);
  };
  std::string out;
  if (eq.redundant()) {
    const SwitchUnit& s = eq.switch_unit();
    out += "S: address " + std::to_string(s.address) + ", " + port(s.port) + ", " + s.software +
           (s.silent ? ", silent" : "") + (s.locked ? ", locked" : "") + ", uplink " +
           (s.uplink_on_a ? "A" : "B") + (s.uplink_auto ? " AUTO" : " MAN") + ", downlink " +
           (s.downlink_on_a ? "A" : "B") + (s.downlink_auto ? " AUTO" : " MAN") + "\n";
  }
  for (UnitId u : {UnitId::A, UnitId::B}) {
    if (!eq.redundant() && u == UnitId::B) break;
    const Transceiver& t = eq.transceiver(u);
    out += std::string(u == UnitId::A ? "A" : "B") + ": address " + std::to_string(t.address) +
           ", " + port(t.port) + ", " + t.software + (t.silent ? ", silent" : "") +
           (t.locked ? ", locked" : "") + ", UCF " + tenths_text(t.ucf_tenths) + ", DCF " +
           tenths_text(t.dcf_tenths) + ", UCT " + std::to_string(t.monitor[kUct]) + "\n";
  }
  return out;
}

std::string set_unit_flag(Equipment& eq, UnitId u, bool silent_flag, bool on) {
  if (u == UnitId::Switch) {
    (silent_flag ? eq.switch_unit().silent : eq.switch_unit().locked) = on;
  } else {
    (silent_flag ? eq.transceiver(u).silent : eq.transceiver(u).locked) = on;
  }
  return "";
}

std::string run(OrderTarget& t, const std::vector<std::string>& raw) {
  std::vector<std::string> w;
  for (const auto& r : raw) w.push_back(upper(r));
  Equipment& eq = t.equipment;
  const std::string& verb = w[0];
  auto unit_arg = [&](std::size_t i) -> std::optional<UnitId> {
    if (i >= w.size()) return std::nullopt;
    const auto u = unit_of(w[i]);
    if (!u) return std::nullopt;
    if (!eq.redundant() && *u != UnitId::A) return std::nullopt;
    return u;
  };

  if (verb == "HELP") return order_help();
  if (verb == "QUIT" || verb == "EXIT") {
    t.quit = true;
    return "";
  }
  if (verb == "SHOW") return show(eq);
  if (verb == "SETUP") {
    if (w.size() != 2 || (w[1] != "REDUNDANT" && w[1] != "SINGLE"))
      return error("setup redundant|single");
    eq.reset(w[1] == "REDUNDANT" ? Setup::Redundant : Setup::Single);
    return "";
  }
  if (verb == "GARBLE" || verb == "DROP") {
    const auto p = w.size() == 2 ? parse_int_in(w[1], 0, 100) : std::nullopt;
    if (!p) return error(verb == "GARBLE" ? "garble PERCENT" : "drop PERCENT");
    verb == "GARBLE" ? t.noise.set_garble_percent(*p) : t.noise.set_drop_percent(*p);
    return "";
  }

  const auto u = unit_arg(1);
  if (!u) return error("unknown order or unit; try help (units: S, A, B; single set-up: A)");

  if (verb == "SILENT" || verb == "ANSWER") return set_unit_flag(eq, *u, true, verb == "SILENT");
  if (verb == "LOCK" || verb == "UNLOCK") return set_unit_flag(eq, *u, false, verb == "LOCK");

  if (verb == "ADDRESS") {
    const auto a = w.size() == 3 ? parse_int_in(w[2], 1, 255) : std::nullopt;
    if (!a) return error("address UNIT 1-255");
    (*u == UnitId::Switch ? eq.switch_unit().address : eq.transceiver(*u).address) = *a;
    return "";
  }
  if (verb == "LINE") {
    const auto baud = w.size() == 4 ? parse_baud(w[2]) : std::nullopt;
    const auto parity = w.size() == 4 ? parse_parity(w[3]) : std::nullopt;
    if (!baud || !parity) return error("line UNIT 300|600|1200|2400|4800|9600|19200 EV|OD|NO");
    PortSettings& p = *u == UnitId::Switch ? eq.switch_unit().port : eq.transceiver(*u).port;
    p = PortSettings{*baud, *parity};
    return "";
  }
  if (verb == "VERSION") {
    // The text keeps its case; it is everything after the unit.
    std::string text;
    for (std::size_t i = 2; i < raw.size(); ++i) text += (i > 2 ? " " : "") + raw[i];
    if (text.empty() || text.size() > kMaxSoftwareText) return error("version UNIT TEXT (1-24 characters)");
    if (*u == UnitId::Switch) {
      eq.switch_unit().software = text;
    } else {
      // The two transceivers of a pair run the same software: the program takes the
      // frequency step from both identifications.
      eq.transceiver(UnitId::A).software = text;
      if (eq.redundant()) eq.transceiver(UnitId::B).software = text;
    }
    return "";
  }
  if (verb == "CLEAR") {
    (*u == UnitId::Switch ? eq.switch_unit().faults : eq.transceiver(*u).faults) = FaultFlags{};
    eq.apply_auto_switching();
    return "";
  }
  if (verb == "FAULT" || verb == "NA") {
    if (w.size() != 4 || (w[3] != "ON" && w[3] != "OFF")) return error(verb == "FAULT" ? "fault UNIT ITEM on|off" : "na UNIT ITEM on|off");
    const bool on = w[3] == "ON";
    const bool sw = *u == UnitId::Switch;
    const int i = sw ? item_index(kSwitchFaultItems, w[2]) : item_index(kTransceiverFaultItems, w[2]);
    if (i < 0) return error("no fault item " + w[2] + " on that unit");
    FaultFlags& f = sw ? eq.switch_unit().faults : eq.transceiver(*u).faults;
    if (verb == "FAULT") {
      f.set_fault(i, on);
    } else {
      const uint8_t na_bit = sw ? kSwitchFaultItems[i].na_bit : kTransceiverFaultItems[i].na_bit;
      if (na_bit == 0) return error(w[2] + " cannot be not available");
      f.set_na(i, on);
    }
    eq.apply_auto_switching();
    return "";
  }
  if (verb == "PRESELECT") {
    if (*u == UnitId::Switch) return error("the switch unit has no pre-selects");
    return set_preselect(eq.transceiver(*u), w);
  }
  if (verb == "SET") {
    if (w.size() != 4) return error("set UNIT NAME VALUE");
    if (auto ref = monitor_ref(eq, *u, w[2])) {
      if (w[3] == "NA" && ref->na) return *ref->na = true, "";
      const auto v = signed_fixed(w[3], ref->decimals);
      if (!v || *v < ref->lo || *v > ref->hi) return error("value out of range for " + w[2]);
      *ref->value = static_cast<int>(*v);
      if (ref->na) *ref->na = false;
      return "";
    }
    return *u == UnitId::Switch ? set_switch_value(eq.switch_unit(), w[2], w[3])
                                : set_transceiver_value(eq.transceiver(*u), w[2], w[3]);
  }
  if (verb == "ADD" || verb == "DRIFT") {
    const auto ref = w.size() >= 3 ? monitor_ref(eq, *u, w[2]) : std::nullopt;
    if (!ref) return error("add UNIT MONITOR DELTA / drift UNIT MONITOR LOW HIGH");
    int delta = 0, lo = ref->lo, hi = ref->hi;
    if (verb == "ADD") {
      const auto d = w.size() == 4 ? signed_fixed(w[3], ref->decimals) : std::nullopt;
      if (!d) return error("add UNIT MONITOR DELTA");
      delta = static_cast<int>(*d);
    } else {
      const auto l = w.size() == 5 ? signed_fixed(w[3], ref->decimals) : std::nullopt;
      const auto h = w.size() == 5 ? signed_fixed(w[4], ref->decimals) : std::nullopt;
      if (!l || !h || *l > *h) return error("drift UNIT MONITOR LOW HIGH");
      lo = static_cast<int>(std::max<long>(*l, lo));
      hi = static_cast<int>(std::min<long>(*h, hi));
      int& dir = t.drift_direction[w[1] + " " + w[2]];
      if (dir == 0) dir = 1;
      if (*ref->value + dir > hi || *ref->value + dir < lo) dir = -dir;
      delta = dir;
    }
    *ref->value = std::clamp(*ref->value + delta, lo, hi);
    return "";
  }
  return error("unknown order " + raw[0] + "; try help");
}

}  // namespace

std::string run_order(OrderTarget& t, std::string_view line) {
  const auto hash = line.find('#');
  if (hash != std::string_view::npos) line = line.substr(0, hash);
  const auto words = split(line);
  if (words.empty()) return "";
  const std::string out = run(t, words);
  t.equipment.apply_auto_switching();
  return out;
}

const char* order_help() {
  return "Units: S (switch unit), A, B; the single set-up has A only.\n"
         "  setup redundant|single            fresh equipment with default settings\n"
         "  address UNIT N                    address 1-255\n"
         "  line UNIT BAUD EV|OD|NO           a unit's port (the switch's, or the single unit's, is the line)\n"
         "  version UNIT TEXT                 software text, e.g. version A TRX-4400 SW_1.6\n"
         "                                    (A or B: both transceivers of a pair)\n"
         "  silent UNIT | answer UNIT         stop answering / answer again\n"
         "  lock UNIT | unlock UNIT           refuse settings / accept them\n"
         "  fault UNIT ITEM on|off            fault bit of a fault-table item (XVA, UL, HPA, ...)\n"
         "  na UNIT ITEM on|off               not-available bit of an item that has one\n"
         "  clear UNIT                        all fault and not-available bits off\n"
         "  set UNIT NAME VALUE               UCF DCF UCA DCA RF SEL RFJ RSW LFE LPE XFE,\n"
         "                                    UCT DCT HPT USV UVV DCV DVV TIV (NA allowed),\n"
         "                                    switch: XVA XVB 5V 32V ULS ULM DLS DLM\n"
         "  preselect UNIT K UCF DCF UCA DCA  store pre-select K (1-3); preselect UNIT K none empties it\n"
         "  add UNIT MONITOR DELTA            move a monitor value\n"
         "  drift UNIT MONITOR LOW HIGH       one step (1 C or 0.1 V) back and forth in LOW..HIGH\n"
         "  garble PERCENT | drop PERCENT     spoil that share of the bytes sent\n"
         "  show | help | quit";
}

}  // namespace zeltra::sim
