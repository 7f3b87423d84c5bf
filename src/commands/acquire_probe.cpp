#include "commands/acquire_probe.h"

#include <array>
#include <cstring>
#include <string>

#include "link/frames.h"
#include "link/reception.h"
#include "screens/console.h"
#include "state/command_codes.h"
#include "state/fields.h"
#include "state/line_texts.h"
#include "state/waits.h"

namespace zeltra {

namespace {

constexpr int kRateOrder[] = {6, 0, 1, 2, 3, 4, 5};
constexpr int kBlockSize = 9;

// A probe's reply time-out by baud-rate index.
constexpr int32_t kTimeoutTicks[7] = {27, 27, 27, 32, 36, 45, 45};

int rate_index(int b) { return b >= 0 && b <= 6 ? b : 0; }

std::vector<ProbePoint> make_probe_order() {
  std::vector<ProbePoint> order;
  for (int first = kFirstProbeAddress; first <= kLastProbeAddress; first += kBlockSize) {
    for (int b : kRateOrder) {
      for (int a = first; a < first + kBlockSize && a <= kLastProbeAddress; ++a)
        order.push_back({a, b});
    }
  }
  return order;
}

}  // namespace

const std::vector<ProbePoint>& probe_order() {
  static const std::vector<ProbePoint> order = make_probe_order();
  return order;
}

long probe_rate(int b) { return baud_rate_of(rate_index(b)); }

const char* probe_field_text(int b) {
  // The field shows a rate in four places at least.
  static const std::array<std::string, 7> kTexts = [] {
    std::array<std::string, 7> texts;
    for (int i = 0; i < 7; ++i) {
      texts[i] = baud_text_of(i);
      if (texts[i].size() < 4) texts[i].resize(4, ' ');
    }
    return texts;
  }();
  return kTexts[rate_index(b)].c_str();
}

int32_t probe_timeout_ticks(int b) { return kTimeoutTicks[rate_index(b)]; }

ParityIndex parity_of_reply(std::string_view reply) {
  const auto q = reply.find('?');
  if (q == std::string_view::npos) return ParityIndex::Even7;
  const auto blank = reply.find(' ');
  if (blank != q + 1) return ParityIndex::Even7;  // an error code, not a parity hint
  return blank + 1 < reply.size() && reply[blank + 1] == ' ' ? ParityIndex::None8
                                                            : ParityIndex::Odd7;
}

AcquireSpot acquire_spot(Program& p, Unit unit) {
  const FieldDesc& f = comm_field(p, unit, 3);
  return {f.row, f.col};
}

void blink_working(Program& p, AcquireSpot spot) {
  clock_step(p);
  CoreState& c = p.core;
  if (c.tick_counter == c.cursor_tick) return;
  c.cursor_tick = c.tick_counter;
  write_at(p, spot.row, spot.col, (c.tick_counter & 1) ? "WORKING" : "       ");
  con(p).set_text_position(spot.row, spot.col);
}

void empty_reply(Program& p) {
  empty_reply_buffer(p.core);
  p.core.reply_complete = 0;
}

void clear_reception(Program& p) {
  cancel_reply_countdown(p);
  // A command whose reply and time-out are thrown away here is outstanding no more; left
  // set, it would hold the poll schedule for good.
  p.link.command_outstanding = 0;
  // Bytes still queued belong to no exchange; the next command's reply must start afresh.
  p.platform.serial().flush_receive();
  empty_reply(p);
  p.core.reply_timed_out = 0;
  p.core.rx_data_flag = 0;
}

void build_probe_frame(Program& p, std::string_view address, std::string_view command) {
  begin_frame_to(p, address);
  append_frame_text(p, command);
  append_frame_text(p, "\r");
}

namespace {

// What an answer to the frame in tx_buffer begins with: ">", the address, "/" and the
// mnemonic with its "_" (the frame's text from its second character up to the first "_").
std::string expected_echo(Program& p) {
  const std::string_view frame(p.link.tx_buffer, strnlen(p.link.tx_buffer, kTxBufferSize));
  const auto underscore = frame.find('_');
  if (frame.empty() || underscore == std::string_view::npos) return ">";
  std::string echo(1, '>');  // not ">" + ...: g++ 12 at -O3 warns of an overlapping copy
  return echo.append(frame.substr(1, underscore));
}

// A complete reply that carries the echo is moved to the front of the reply buffer (true).
// Otherwise the first reply in the buffer (the tail of an older one, line noise) is dropped
// and whatever followed it waits for its own "]".
bool keep_answer(Program& p, std::string_view echo) {
  CoreState& c = p.core;
  std::string_view text(c.reply_buffer, strnlen(c.reply_buffer, kReplyBufferSize));
  const auto end = text.find(']');
  const auto at = text.find(echo);
  if (at != std::string_view::npos && end != std::string_view::npos && at < end) {
    std::memmove(c.reply_buffer, c.reply_buffer + at, text.size() - at + 1);
    c.reply_write_pos = text.size() - at;
    return true;
  }
  const std::size_t rest = end == std::string_view::npos ? 0 : text.size() - end - 1;
  std::memmove(c.reply_buffer, c.reply_buffer + text.size() - rest, rest + 1);
  c.reply_write_pos = rest;
  c.reply_complete = text.substr(text.size() - rest).find(']') != std::string_view::npos;
  return false;
}

}  // namespace

bool run_exchange(Program& p, AcquireSpot spot, int32_t timeout_ticks, KeyRule keys) {
  CoreState& c = p.core;
  const std::string echo = expected_echo(p);
  empty_reply(p);
  c.reply_timed_out = 0;
  // A late reply after the exchange must not be taken for a poll's, nor its time-out mark
  // a unit silent.
  p.link.last_command_code = kAcquireProbeCode;
  transmit_with_timeout(p, timeout_ticks);
  bool answered = false;
  for (;;) {
    if (c.rx_data_flag) {
      c.rx_data_flag = 0;
      drain_received_bytes(p);
    }
    while (c.reply_complete && !answered) answered = keep_answer(p, echo);
    if (answered) break;
    blink_working(p, spot);
    // A request to end (SIGTERM, SIGHUP) ends the wait too: the waits return at once from
    // then on, so waiting for the countdown would only spin.
    if (c.reply_timed_out || p.platform.termination_requested()) break;
    if (keys == KeyRule::EndsWait) {
      if (p.platform.key_waiting()) break;
      p.platform.idle(next_half_second_us(p));
    } else {
      // The key is looked at once the probe is over; until then it must not wake the wait.
      p.platform.idle_ignoring_keys(next_half_second_us(p));
    }
  }
  cancel_reply_countdown(p);
  return answered;
}

}  // namespace zeltra
