// What the switch unit answers, polls and settings alike.
#include "sim/commands.h"
#include "sim/formats.h"
#include "sim/setting_args.h"

namespace zeltra::sim {

namespace {

using namespace reply_text;

// A silent transceiver gives no settings, only the line that it cannot be polled.
std::string port_report(const Transceiver& t, char which) {
  if (t.silent) return std::string(1, which) + "\rUnable to poll Unit " + which;
  return std::string(1, which) + "\rAddress = " + std::to_string(t.address) +
         "\rBaud Rate = " + baud_text(t.port.baud) + "\rParity = " + parity_text(t.port.parity);
}

// Polls that take no argument; nullptr when `m` is none of them.
const char* poll_only(std::string_view m) {
  for (const char* p : {"ET", "PACOS", "PACMS", "PACFS"})
    if (m == p) return p;
  return nullptr;
}

}  // namespace

// The order of the tests decides the reply: status polls and POLL first, then unknown words, then
// polls without an argument, and last the settings. Everything above the lock test answers on a
// locked unit too.
std::string switch_command(Equipment& eq, const Command& c) {
  SwitchUnit& s = eq.switch_unit();
  const std::string_view m = c.mnemonic;

  if (poll_only(m)) {
    if (c.has_arg()) return kBadArgument;
    if (m == "ET") return switch_id_value(eq);
    if (m == "PACOS") return switch_operating_value(eq);
    if (m == "PACMS") return switch_monitor_value(s);
    return switch_fault_value(eq);
  }
  if (m == "POLL") {
    if (c.arg == "A") return port_report(eq.transceiver(UnitId::A), 'A');
    if (c.arg == "B") return port_report(eq.transceiver(UnitId::B), 'B');
    return kBadArgument;
  }

  const bool known = m == "ASR" || m == "BR" || m == "PS" || m == "LM" || m == "DLS" ||
                     m == "ULS" || m == "ULM" || m == "DLM" || m == "ASA" || m == "ASB";
  // Past this point the mnemonic is one of the ten, which lets the last branch take PS without
  // testing for it.
  if (!known) return kUnknown;

  if (!c.has_arg()) {
    if (m == "ASR") return std::to_string(s.address);
    if (m == "BR") return baud_text(s.port.baud);
    if (m == "PS") return parity_text(s.port.parity);
    if (m == "LM") return s.locked ? "LK" : "EN";
    if (m == "DLS") return s.downlink_on_a ? "A" : "B";
    // ULS, ULM, DLM, ASA and ASB can only be set here; their state is read through PACOS or, for
    // the addresses, POLL as well.
    return kBadArgument;
  }

  // LM has to come before the lock test, or a locked unit could not be set back to EN.
  if (m == "LM") {
    if (c.arg == "EN" || c.arg == "LK") {
      s.locked = c.arg == "LK";
      return std::string(c.arg);
    }
    return kBadArgument;
  }
  // The lock is tested before the argument, so a locked unit answers the same to a good and a bad
  // value.
  if (s.locked) return kLocked;

  if (m == "ULS" || m == "DLS") {
    const auto a = parse_a_b(c.arg);
    if (!a) return kBadArgument;
    (m == "ULS" ? s.uplink_on_a : s.downlink_on_a) = *a;
    return std::string(c.arg);
  }
  if (m == "ULM" || m == "DLM") {
    const auto a = parse_auto_man(c.arg);
    if (!a) return kBadArgument;
    (m == "ULM" ? s.uplink_auto : s.downlink_auto) = *a;
    return std::string(c.arg);
  }
  if (m == "ASR" || m == "ASA" || m == "ASB") {
    const auto addr = parse_int_in(c.arg, 1, 255);
    if (!addr) return refused_number(c.arg);
    // ASA and ASB write the address held by the transceiver itself, so POLL and PACOS show the new
    // one at once; ASR changes the switch unit's own.
    int& target = m == "ASR" ? s.address
                  : m == "ASA" ? eq.transceiver(UnitId::A).address
                               : eq.transceiver(UnitId::B).address;
    target = *addr;
    return std::to_string(*addr);
  }
  if (m == "BR") {
    const auto baud = parse_baud(c.arg);
    if (!baud) return kBadArgument;
    s.port.baud = *baud;
    return baud_text(*baud);
  }
  // PS
  const auto parity = parse_parity(c.arg);
  // Only PS gets here. Nothing is stored until the word has been understood, as with the other
  // settings.
  if (!parity) return kBadArgument;
  s.port.parity = *parity;
  return parity_text(*parity);
}

}  // namespace zeltra::sim
