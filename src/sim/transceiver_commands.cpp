// What a transceiver answers, polls and settings alike.
#include "sim/commands.h"
#include "sim/formats.h"
#include "sim/setting_args.h"

namespace zeltra::sim {

namespace {

using namespace reply_text;

bool is_one_of(std::string_view m, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (m == n) return true;
  return false;
}

std::string on_off(bool on) { return on ? "ON" : "OFF"; }

// A number with one decimal within [lo, hi], in tenths: nullptr with the value in `out`, or
// the refusal to answer (the wrong kind, or out of range).
const char* tenths_arg(std::string_view arg, long lo, long hi, long& out) {
  // One decimal is asked for, so the value comes back in tenths and the limits must be in tenths
  // too: 58500 is 5850.0.
  const auto v = parse_fixed(arg, 1);
  if (!v) return kBadArgument;
  if (*v < lo || *v > hi) return kOutOfRange;
  out = *v;
  return nullptr;
}

// Expects a known mnemonic that has an argument, as transceiver_command makes sure; the final
// branch takes any word not handled before it as one of LFE, LPE and XFE.
std::string setting(Transceiver& t, const Command& c) {
  const std::string_view m = c.mnemonic;
  if (m == "LM") {
    if (c.arg != "EN" && c.arg != "LK") return kBadArgument;
    t.locked = c.arg == "LK";
    return std::string(c.arg);
  }
  // LM is dealt with above so that a locked unit can still be unlocked; the settings below are
  // refused.
  if (t.locked) return kLocked;

  if (m == "UCF" || m == "DCF") {
    const bool up = m == "UCF";
    long f = 0;
    const char* refusal = up ? tenths_arg(c.arg, 58500, 66500, f) : tenths_arg(c.arg, 34000, 42000, f);
    if (refusal != nullptr) return refusal;
    const long step = frequency_step_tenths(t);
    // Rounds to the nearest step: at step 25, 61760 becomes 61750 and 61763 becomes 61775. The
    // range limits are multiples of both steps, so rounding cannot leave the range. The reply
    // shows the rounded value, not the one sent.
    f = (f + step / 2) / step * step;
    (up ? t.ucf_tenths : t.dcf_tenths) = f;
    // A new uplink frequency turns RF off, even when it equals the old one; a downlink change
    // leaves RF alone.
    if (up) t.rf = Rf::Off;
    // The values may no longer match the pre-select that was in use, so none is marked.
    t.sel = 0;
    return tenths_text(f);
  }
  if (m == "UCA" || m == "DCA") {
    const bool up = m == "UCA";
    // 25.5 dB would be the code FF, which reads as not available.
    long v = 0;
    if (const char* refusal = tenths_arg(c.arg, 0, up ? 254 : 310, v)) return refusal;
    // Downlink attenuation goes to the nearest half dB, 122 to 120 and 123 to 125, while uplink
    // keeps its tenths.
    if (!up) v = (v + 2) / 5 * 5;
    (up ? t.uca_tenths : t.dca_tenths) = static_cast<int>(v);
    t.sel = 0;
    return tenths_text(v);
  }
  if (m == "RF") {
    if (c.arg == "ON") t.rf = Rf::On;
    else if (c.arg == "OFF") t.rf = Rf::Off;
    else if (c.arg == "WRM") t.rf = Rf::WarmUp;
    else return kBadArgument;
    return std::string(c.arg);
  }
  if (m == "SEL" || m == "PGM" || m == "CPGM") {
    // The range 1 to 3 is what keeps the index *k - 1 inside the three pre-selects.
    const auto k = parse_int_in(c.arg, 1, 3);
    if (!k) return refused_number(c.arg);
    Preselect& p = t.preselects[*k - 1];
    if (m == "SEL") {
      // An empty pre-select is refused before anything is copied, so the working values stay as
      // they were.
      if (!p.programmed) return kOutOfRange;
      t.ucf_tenths = p.ucf_tenths;
      t.dcf_tenths = p.dcf_tenths;
      t.uca_tenths = p.uca_tenths;
      t.dca_tenths = p.dca_tenths;
      t.sel = *k;
    } else if (m == "PGM") {
      // Stores the present working values over whatever the slot held; `sel` does not change.
      p = Preselect{true, t.ucf_tenths, t.dcf_tenths, t.uca_tenths, t.dca_tenths};
    } else {
      p = Preselect{};
      // Clearing the pre-select in use only drops the mark; the frequencies and attenuations
      // copied from it stay in force.
      if (t.sel == *k) t.sel = 0;
    }
    return std::to_string(*k);
  }
  if (m == "AS") {
    const auto addr = parse_int_in(c.arg, 1, 255);
    if (!addr) return refused_number(c.arg);
    t.address = *addr;
    return std::to_string(*addr);
  }
  if (m == "BR") {
    const auto baud = parse_baud(c.arg);
    if (!baud) return kBadArgument;
    t.port.baud = *baud;
    return baud_text(*baud);
  }
  if (m == "PS") {
    const auto parity = parse_parity(c.arg);
    if (!parity) return kBadArgument;
    t.port.parity = *parity;
    return parity_text(*parity);
  }
  if (m == "RFJ") {
    // Zero is allowed here, unlike for an address, which starts at 1.
    const auto v = parse_int_in(c.arg, 0, 255);
    if (!v) return refused_number(c.arg);
    t.rfj = *v;
    return std::to_string(*v);
  }
  if (m == "RSW") {
    if (c.arg != "DEP" && c.arg != "INDEP") return kBadArgument;
    t.rsw_dep = c.arg == "DEP";
    return std::string(c.arg);
  }
  // LFE, LPE, XFE
  const auto on = parse_on_off(c.arg);
  if (!on) return kBadArgument;
  (m == "LFE" ? t.lfe : m == "LPE" ? t.lpe : t.xfe) = *on;
  return on_off(*on);
}

}  // namespace

// Sorts the mnemonic by how it may be used, answers polls itself and leaves changes to setting().
// As the lock is tested there, and here for CLNA, a locked unit still answers its polls.
std::string transceiver_command(Transceiver& t, const Command& c) {
  const std::string_view m = c.mnemonic;
  const bool polls_too = is_one_of(m, {"SEL", "PGM", "AS", "BR", "PS", "LM", "RFJ", "RSW",
                                       "LFE", "LPE", "XFE"});
  const bool poll_only = is_one_of(m, {"ET", "PACOS", "PACMS", "PACFS"});
  const bool setting_only = is_one_of(m, {"UCF", "DCF", "UCA", "DCA", "RF", "CPGM"});
  if (!polls_too && !poll_only && !setting_only && m != "CLNA") return kUnknown;

  // Comes before any look at the argument, so with software below major 2 these three get the same
  // reply as poll and as setting. XFE is not among them.
  if (is_one_of(m, {"RSW", "LFE", "LPE"}) && software_major(t.software) < 2) return kNotAvailable;

  if (poll_only) {
    if (c.has_arg()) return kBadArgument;
    if (m == "ET") return t.software;
    if (m == "PACOS") return transceiver_operating_value(t);
    if (m == "PACMS") return transceiver_monitor_value(t);
    return transceiver_fault_value(t);
  }
  // Takes no argument, so it never reaches setting() and needs its own lock test.
  if (m == "CLNA") {
    if (c.has_arg()) return kBadArgument;
    return t.locked ? kLocked : "OK";
  }
  if (!c.has_arg()) {
    // Must precede the list below, whose last line answers for XFE without testing the mnemonic.
    if (setting_only) return kBadArgument;
    if (m == "SEL") return preselect_listing_value(t);
    if (m == "PGM") return programmed_value(t);
    if (m == "AS") return std::to_string(t.address);
    if (m == "BR") return baud_text(t.port.baud);
    if (m == "PS") return parity_text(t.port.parity);
    if (m == "LM") return t.locked ? "LK" : "EN";
    if (m == "RFJ") return std::to_string(t.rfj);
    if (m == "RSW") return t.rsw_dep ? "DEP" : "INDEP";
    if (m == "LFE") return on_off(t.lfe);
    if (m == "LPE") return on_off(t.lpe);
    return on_off(t.xfe);
  }
  return setting(t, c);
}

}  // namespace zeltra::sim
