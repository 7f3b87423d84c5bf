#include "core/main_loop.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "commands/dispatcher.h"
#include "commands/safe_edit.h"
#include "core/fault_watch.h"
#include "core/schedule.h"
#include "core/outside.h"
#include "core/shutdown.h"
#include "core/startup.h"
#include "screens/status_line.h"
#include "state/command_codes.h"
#include "link/confirmation.h"
#include "link/frames.h"
#include "link/link_watch.h"
#include "link/polls.h"
#include "link/reception.h"
#include "link/replies.h"
#include "link/terminal_reply.h"
#include "state/edit_copies.h"
#include "state/outside_events.h"
#include "state/program_exit.h"
#include "state/waits.h"

namespace zeltra {

namespace {

void handle_complete_reply(Program& p) {
  note_reply_received(p);
  const CommandInfo* command = command_info(p.link.last_command_code);
  if (command != nullptr && command->unit) note_poll_answered(p, *command->unit, true);
  cancel_reply_countdown(p);
  // The countdown may have run out in the moment the reply completed: the reply answers
  // the command, so its time-out must not then mark the unit that has just answered.
  p.core.reply_timed_out = 0;
  if (p.link.watch_poll_outstanding) {
    take_watch_reply(p);
  } else if (p.link.reply_screen == p.screens.current_screen) {
    dispatch_reply(p);
  } else {
    // A terminal line's reply that comes after the operator left the terminal page is not
    // shown, but a rate or parity it confirms has changed on the equipment all the same.
    if (p.link.last_command_code == kTerminalFrameCode) follow_terminal_reply(p);
    empty_reply_buffer(p.core);
    // The reply's poll locked the keyboard; nobody else would unlock it now.
    p.link.key_lock = 0;
  }
  p.core.reply_complete = 0;
  end_field_edit(p);
  p.link.command_outstanding = 0;
  follow_edit(p, false);
}

void handle_reply_timeout(Program& p) {
  note_reply_timeout(p);
  const Screen screen = p.screens.current_screen;
  if (p.link.watch_poll_outstanding) {
    watch_poll_timed_out(p);
  } else if (p.link.last_command_code == kTerminalFrameCode) {
    // A typed line names no unit to mark; on the terminal page a list choice that got no
    // answer shows the settings in force again.
    if (screen == Screen::Terminal) terminal_reply_timed_out(p);
  } else if (is_field_page(screen)) {
    if (p.commands.field_edit_active) {
      note_setting_outcome(p, "NO ANSWER");
      // A setting that got no answer is not shown as taken.
      if (p.link.last_command_code == kSettingCommandCode) setting_not_answered(p);
      end_field_edit(p);
    } else {
      mark_silent_unit(p);
    }
  }
  // What came of the late reply is dropped whole, or it would be glued to the next one.
  empty_reply_buffer(p.core);
  p.core.reply_timed_out = 0;
  cancel_reply_countdown(p);
  p.link.command_outstanding = 0;
  p.link.key_lock = 0;
  follow_edit(p, false);
}

// The state the poll schedule moves; a rule that leaves all of it unchanged did nothing.
struct ScheduleMark {
  int values[14];
  bool operator==(const ScheduleMark&) const = default;
};

ScheduleMark schedule_mark(const Program& p) {
  const CoreState& c = p.core;
  const LinkState& l = p.link;
  return {{c.tick_counter, c.switch_slot_done, c.unit_a_slot_done, c.unit_b_slot_done,
           unit_index(c.polled_unit), l.command_outstanding, l.switch_step, l.unit_a_step,
           l.unit_b_step, l.status_reread_request ? unit_index(*l.status_reread_request) : -1,
           l.fault_reread_request, l.fault_reread_step, l.reply_timer,
           screen_code(p.screens.current_screen)}};
}

PassResult run_pass(Program& p) {
  CoreState& c = p.core;
  if (p.platform.termination_requested()) c.exit_requested = 1;
  if (c.exit_requested) return PassResult::Exit;
  outside_step(p);

  bool busy = false;
  if (c.rx_data_flag) {
    c.rx_data_flag = 0;
    const Screen screen = p.screens.current_screen;
    if (screen == Screen::Terminal || (screen == Screen::CommUtil && p.screens.sel_entry == 2)) {
      set_line_parameters(p);
    }
    drain_received_bytes(p);
    busy = true;
  }

  clock_step(p);
  // A display that blinks the cursor itself, or a window that has stopped blinking it, is
  // shown it steadily; a blink that has just stopped must not leave it hidden.
  const bool steady = p.platform.cursor_blink() == CursorBlink::ByDisplay;
  if (c.tick_counter != c.cursor_tick || (steady && !p.platform.console().cursor_shown())) {
    c.cursor_tick = c.tick_counter;
    p.platform.console().show_cursor(steady || (c.tick_counter & 1) != 0);
    busy = true;
  }

  if (p.link.key_lock == 0 && p.platform.key_waiting()) {
    // A key may hold the keyboard (leaving the terminal page with a frame outstanding).
    while (p.platform.key_waiting() && !c.exit_requested && p.link.key_lock == 0) dispatch_key(p);
    return PassResult::Busy;
  }
  if (c.reply_complete) {
    handle_complete_reply(p);
    return PassResult::Busy;
  }
  if (c.reply_timed_out) {
    handle_reply_timeout(p);
    return PassResult::Busy;
  }
  // An edit left open holds every poll: after a while without a key it is abandoned.
  if (abandon_idle_edit(p)) return PassResult::Busy;
  const ScheduleMark before = schedule_mark(p);
  if (run_poll_schedule(p) && !(schedule_mark(p) == before)) busy = true;
  return busy ? PassResult::Busy : PassResult::Idle;
}

}  // namespace

PassResult main_loop_pass(Program& p) {
  const PassResult result = run_pass(p);
  if (result == PassResult::Exit) return result;
  // Whatever the pass changed on the line or the link shows on the status line at once.
  follow_port_presence(p);
  show_status_line(p);
  return result;
}

int64_t next_wake_us(Program& p) {
  int ticks = schedule_ticks_ahead(p);
  // The program's blink wakes the loop every half-second; so does a cursor that a blink
  // stopping in the meantime left hidden, once, for the pass that shows it.
  const CursorBlink blink = p.platform.cursor_blink();
  if (blink == CursorBlink::ByProgram ||
      (blink == CursorBlink::ByDisplay && !p.platform.console().cursor_shown())) {
    ticks = std::min(ticks, 1);
  }
  int64_t wake = ticks == kNoScheduleTick ? INT64_MAX : half_second_boundary_us(p, ticks);
  for (const int64_t due : {fault_watch_due_us(p), edit_abandon_due_us(p), metrics_due_us(p)}) {
    if (due != INT64_MAX) wake = std::min(wake, first_boundary_after_us(p, due));
  }
  return wake;
}

void idle_after_pass(Program& p, int64_t until_us) {
  const int64_t wake = std::min(next_wake_us(p), until_us);
  // Keys wait unread while a poll holds the keyboard; they must not wake every pass.
  if (p.link.key_lock != 0 && p.platform.key_waiting()) {
    p.platform.idle_ignoring_keys(wake);
  } else {
    p.platform.idle(wake);
  }
}

int run_main_loop(Program& p) {
  for (;;) {
    switch (main_loop_pass(p)) {
      case PassResult::Exit:
        return exit_program(p);
      case PassResult::Idle:
        idle_after_pass(p);
        break;
      case PassResult::Busy:
        break;
    }
  }
}

int run_program(Program& p) {
  if (!start_outside(p, outside_settings_from_environment())) return 1;
  try {
    const int status = start_up(p);
    if (status != 0) return status;
    return run_main_loop(p);
  } catch (const ProgramExit& e) {
    release_platform(p);
    return e.status;
  }
}

int run_program(Platform& platform) {
  // The program's state is large; it lives on the heap, once per run.
  auto p = std::make_unique<Program>(platform);
  return run_program(*p);
}

}  // namespace zeltra
