#include "commands/acquire.h"

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "commands/acquire_probe.h"
#include "link/address_reports.h"
#include "link/decode_support.h"
#include "link/decoders.h"
#include "link/polls.h"
#include "link/port_settings.h"
#include "link/reception.h"
#include "link/reply_kinds.h"
#include "screens/console.h"
#include "screens/refresh.h"
#include "screens/status_line.h"
#include "state/edit_copies.h"
#include "state/fields.h"
#include "state/line_texts.h"
#include "state/outside_events.h"
#include "state/settings_file.h"

namespace zeltra {

namespace {

// The poll markers of row 24, blanked while a procedure runs.
void blank_poll_markers(Program& p) {
  for (int col : {35, 61, 9}) write_at(p, 24, col, "         ");
}

void start_procedure(Program& p) {
  clear_reception(p);
  p.commands.failed_notice_unit.reset();
  con(p).show_cursor(false);
  blank_poll_markers(p);
}

// Every procedure ends with the reception clean, the cursor shown and the edit ended. The
// edit copies take the field's value again ("NO "), so that the next Space steps from it.
void end_procedure(Program& p) {
  clear_reception(p);
  con(p).show_cursor(true);
  end_field_edit(p);
  load_field(p);
}

// The unit's "Acquire Comm? = " value back to "NO ": seven blanks over "WORKING", then the
// value, in select_colour.
void show_no(Program& p, Unit unit) {
  FieldDesc& f = comm_field(p, unit, 3);
  set_field_text(f, "NO ");
  const int select = p.core.colours.select_colour;
  write_at(p, f.row, f.col, "       ", select);
  write_at(p, f.row, f.col, f.value, select);
  f.shown = 1;
  con(p).set_text_position(f.row, f.col);
}

// "FAILED" in alarm_colour over the field, whose value is "NO ". The refreshes leave it
// standing (the field counts as shown) until the operator's next key on this page.
void show_failed(Program& p, Unit unit) {
  FieldDesc& f = comm_field(p, unit, 3);
  set_field_text(f, "NO ");
  write_at(p, f.row, f.col, "       ", p.core.colours.select_colour);
  write_at(p, f.row, f.col, "FAILED", p.core.colours.alarm_colour);
  f.shown = 1;
  p.commands.failed_notice_unit = unit;
  con(p).set_text_position(f.row, f.col);
}

void show_comm_values(Program& p, Unit unit) {
  p.screens.current_screen = Screen::CommUtil;
  invalidate_page(p);
  // The notice of a failed procedure stays on screen through the refresh.
  if (p.commands.failed_notice_unit) comm_field(p, *p.commands.failed_notice_unit, 3).shown = 1;
  refresh_comm_values(p, unit);
}

// ---- the probing search ----

struct Search {
  Unit unit;            // the switch unit, or the single transceiver
  const char* command;  // "DLS_" or "PS_"
  bool pass_over_u;     // a reply holding "U" is a transceiver, not the switch unit
};

std::string address_text(int address) { return std::to_string(address); }

// The unit's port settings as its comm/util fields now show them, for the journal.
std::string found_text(Program& p, Unit unit) {
  std::string text = journal_field("address", unit_address(p, unit));
  text.append(" ").append(journal_field("baud", trimmed_value(comm_field(p, unit, 1))));
  return text.append(" ").append(journal_field("parity", trimmed_value(comm_field(p, unit, 2))));
}

// What an answered probe found: the unit's texts, then the PC's port and zeltra.ini.
void take_found(Program& p, const Search& s, const ProbePoint& at) {
  const ParityIndex ps = parity_of_reply(reply_text(p));
  set_field_text(comm_field(p, s.unit, 1), probe_field_text(at.b));
  set_field_text(comm_field(p, s.unit, 2), parity_text_of(ps));
  set_field_text(comm_field(p, s.unit, 0), address_text(at.address));
  apply_port_settings(p, {at.address, static_cast<uint8_t>(at.b), ps});
  show_no(p, s.unit);
  show_comm_values(p, s.unit);
  empty_reply(p);
}

// One read of the switch unit's record of the transceivers; false when no reply of the
// decoder's form came.
bool read_record_once(Program& p, AcquireSpot spot, const ProbePoint& at) {
  build_probe_frame(p, address_text(at.address), "PACOS_");
  if (!run_exchange(p, spot, probe_timeout_ticks(at.b), KeyRule::AfterReply)) return false;
  // Read only in the form the decoder reads, as the polls' replies are.
  if (!has_reply_form(reply_text(p), "PACOS_", reply_kind_info(ReplyKind::SwitchOperating).form)) return false;
  decode::make_copy(p);
  decode_switch_operating(p);
  return true;
}

// The switch unit's record of the transceivers, read at once from the found address. A
// transceiver address that differs from the one in use is taken only when a second record
// agrees, so the record is read once more then; without that answer the old one stays.
void read_switch_record(Program& p, AcquireSpot spot, const ProbePoint& at) {
  if (!read_record_once(p, spot, at)) return;
  if (address_pending(p, Unit::A) || address_pending(p, Unit::B)) read_record_once(p, spot, at);
  const int select = p.core.colours.select_colour;
  write_at(p, 6, 44, "   ", select);
  write_at(p, 6, 44, comm_field(p, Unit::A, 0).value, select);
  write_at(p, 6, 71, "   ", select);
  write_at(p, 6, 71, comm_field(p, Unit::B, 0).value, select);
  show_no(p, Unit::Switch);
  empty_reply(p);
}

void probing_search(Program& p, const Search& s) {
  note_acquisition_started(p, s.unit);
  start_procedure(p);
  const AcquireSpot spot = acquire_spot(p, s.unit);
  SerialPort& serial = p.platform.serial();
  serial.set_line_parameters(LineSettings{probe_rate(6), Parity::Even, 7, 2});
  install_receive_callback(p);
  serial.set_parity(Parity::Even);
  show_status_line(p);

  bool found = false;
  bool aborted = false;
  int rate_b = 6;
  for (const ProbePoint& at : probe_order()) {
    if (at.b != rate_b) {
      rate_b = at.b;
      serial.set_baud_rate(probe_rate(at.b));
      show_status_line(p);  // the search holds the main loop: the line follows it here
    }
    build_probe_frame(p, address_text(at.address), s.command);
    const bool answered = run_exchange(p, spot, probe_timeout_ticks(at.b), KeyRule::AfterReply);
    // The key itself is left for the keyboard dispatcher; a request to end stops the search
    // as a key does, and the main loop then ends the program.
    aborted = p.platform.key_waiting() || p.platform.termination_requested();
    if (answered && !(s.pass_over_u && reply_text(p).find('U') != std::string_view::npos)) {
      take_found(p, s, at);
      note_acquisition_outcome(p, s.unit, "found", found_text(p, s.unit));
      if (s.unit == Unit::Switch) read_switch_record(p, spot, at);
      found = true;
      break;
    }
    if (aborted) break;
  }

  if (!found) {
    note_acquisition_outcome(p, s.unit, aborted ? "stopped" : "failed");
    if (aborted) {
      // The port goes back to the settings it had before the search.
      set_line_parameters(p);
      show_no(p, s.unit);
    } else {
      // The port is left at 9600 baud and the even parity of the search, and the settings
      // say so. zeltra.ini keeps what it had: nothing was found to save.
      Config& c = p.core.config;
      c.user_br = 0;
      c.baud_text = baud_text_of(0);
      c.user_ps = ParityIndex::Even7;
      set_line_parameters(p);
      show_failed(p, s.unit);
    }
  }
  end_procedure(p);
  restart_poll_cycle(p);
}

// ---- asking the switch unit ----

// The text after the first "= " from `from` on, up to the next carriage return (or the
// reply's end); false when there is no "= ".
bool line_value(std::string_view reply, std::size_t from, std::string_view& out) {
  if (from == std::string_view::npos) return false;
  const auto eq = reply.find("= ", from);
  if (eq == std::string_view::npos) return false;
  std::string_view t = reply.substr(eq + 2);
  const auto end = t.find_first_of("\r]");
  out = end == std::string_view::npos ? t : t.substr(0, end);
  return true;
}

// The values a port report may hold; a line that holds anything else (a garbled byte) is
// left out, as a missing line is.
bool is_address(std::string_view v) {
  if (v.empty() || v.size() > 3) return false;
  for (char ch : v)
    if (ch < '0' || ch > '9') return false;
  return true;
}
bool is_rate(std::string_view v) { return baud_index_of(v) >= 0; }
bool is_parity(std::string_view v) { return parity_index_of(v).has_value(); }

void take_port_report(Program& p, Unit unit, std::string_view reply) {
  std::string_view v;
  if (line_value(reply, 0, v) && is_address(v) && address_confirmed(p, unit, v)) {
    set_field_text(comm_field(p, unit, 0), v);
    update_field(status_field(p, Unit::Switch, unit == Unit::A ? 4 : 5), v);
  }
  if (line_value(reply, reply.find("Rate"), v) && is_rate(v))
    set_field_text(comm_field(p, unit, 1), v);
  if (line_value(reply, reply.find("Par"), v) && is_parity(v))
    set_field_text(comm_field(p, unit, 2), v);
}

// Asks the switch unit for a transceiver's port settings (POLL_A, POLL_B); true when the
// answer came.
bool ask_switch_about(Program& p, AcquireSpot spot, Unit unit) {
  build_probe_frame(p, comm_field(p, Unit::Switch, 0).value, unit == Unit::A ? "POLL_A" : "POLL_B");
  return run_exchange(p, spot, probe_timeout_ticks(p.core.config.user_br), KeyRule::EndsWait);
}

bool is_port_report(std::string_view reply) {
  return reply.find('?') == std::string_view::npos && reply.find("Unable") == std::string_view::npos;
}

// The acquired unit's slot is the next one the schedule runs, from its start, so that it
// does not wait for the clock to come round to it.
void unit_slot_next(Program& p, Unit unit) {
  CoreState& c = p.core;
  c.switch_slot_done = 1;
  c.unit_a_slot_done = unit == Unit::A ? 0 : 1;
  c.unit_b_slot_done = unit == Unit::B ? 0 : 1;
  // The thresholds are the schedule's, set for the port's rate, which this procedure keeps.
  c.tick_counter = static_cast<int8_t>(unit == Unit::A ? c.unit_a_slot_start : c.unit_b_slot_start);
}

}  // namespace

void acquire_single_unit(Program& p) { probing_search(p, {Unit::A, "PS_", false}); }

void acquire_switch_unit(Program& p) { probing_search(p, {Unit::Switch, "DLS_", true}); }

void acquire_unit_via_switch(Program& p) {
  const Unit unit = p.screens.sel_unit == Unit::B ? Unit::B : Unit::A;
  const AcquireSpot spot = acquire_spot(p, unit);
  note_acquisition_started(p, unit);
  start_procedure(p);
  const bool complete = ask_switch_about(p, spot, unit);
  const bool aborted = p.platform.key_waiting() || p.platform.termination_requested();
  const std::string_view reply = reply_text(p);
  if (complete && reply.find('?') != std::string_view::npos) {
    // The switch unit refused the question: the field keeps its value, shown again.
    note_acquisition_outcome(p, unit, "refused");
    FieldDesc& f = comm_field(p, unit, 3);
    write_at(p, f.row, f.col, "       ", p.core.colours.select_colour);
    write_at(p, f.row, f.col, f.value, p.core.colours.select_colour);
  } else if (complete || !aborted) {
    // "Unable", or no answer within the time-out: the switch unit cannot reach it.
    if (!complete || reply.find("Unable") != std::string_view::npos) {
      note_acquisition_outcome(p, unit, "failed");
      show_failed(p, unit);
    } else {
      take_port_report(p, unit, reply);
      // A new address is taken only when a second report agrees: the switch unit is asked
      // once more; without an answer the address in use stays.
      if (address_pending(p, unit) && ask_switch_about(p, spot, unit) && is_port_report(reply_text(p)))
        take_port_report(p, unit, reply_text(p));
      note_acquisition_outcome(p, unit, "found", found_text(p, unit));
      show_no(p, unit);
    }
    show_comm_values(p, unit);
    unit_slot_next(p, unit);
  } else {
    note_acquisition_outcome(p, unit, "stopped");
    show_no(p, unit);
  }
  end_procedure(p);
}

void clear_acquire_notice(Program& p) {
  const std::optional<Unit> notice = std::exchange(p.commands.failed_notice_unit, std::nullopt);
  if (!notice) return;
  const Unit unit = *notice;
  if (p.screens.current_screen != Screen::CommUtil) return;
  FieldDesc& f = comm_field(p, unit, 3);
  write_at_keeping_cursor(p, f.row, f.col, "       ", p.core.colours.select_colour);
  f.shown = 0;
  refresh_comm_values(p, unit);
}

}  // namespace zeltra
