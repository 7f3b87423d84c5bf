// The acquisition procedures against the equipment model: the probe order, parity detection,
// the switch unit's records, what each way out leaves on the screen, the port and zeltra.ini.
#include "commands/acquire.h"

#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <functional>
#include <set>

#include "commands/acquire_probe.h"
#include "platform/keys.h"
#include "screens/colours.h"
#include "virtual/virtual_serial.h"
#include "program_fixture.h"
#include "state/fields.h"

namespace zeltra::integration {
namespace {

constexpr int kText = kStandardColours.text_colour, kSelect = kStandardColours.select_colour, kAlarm = kStandardColours.alarm_colour, kDim = kStandardColours.dim_colour;

using sim::UnitId;

class Acquire : public ProgramOnTheLine {
 protected:
  // Start-up with these settings, then the comm/util page.
  void start_on_comm_page(bool redundant, int user_addr = 1, int user_br = 0, int user_ps = 0) {
    start(redundant, user_addr, user_br, user_ps);
    vp.key_at(vp.elapsed_us(), keys::kF3);
    run_for(2 * kSecond);
    ASSERT_EQ(p.screens.current_screen, Screen::CommUtil);
  }

  // Runs a procedure, by default from a quiet line (no poll outstanding, as when Enter is
  // handled), and returns the frames the PC sent meanwhile, without "<" and CR.
  void quiet_line() {
    while (p.link.command_outstanding) run_for(kSecond / 10);
  }
  template <typename F>
  std::vector<std::string> run_procedure(int sel_unit, F procedure, bool from_quiet_line = true) {
    if (from_quiet_line) quiet_line();
    p.screens.sel_unit = unit_no(sel_unit);
    const std::size_t from = vp.bytes_written().size();
    procedure(p);
    std::vector<std::string> sent;
    const std::string bytes = vp.bytes_written().substr(from);
    std::size_t at = 0;
    while ((at = bytes.find('<', at)) != std::string::npos) {
      const auto cr = bytes.find('\r', at);
      sent.push_back(bytes.substr(at + 1, cr - at - 1));
      at = cr;
    }
    return sent;
  }

  void expect_clean_reception() {
    EXPECT_EQ(p.core.reply_buffer[0], '\0');
    EXPECT_EQ(p.core.reply_write_pos, 0u);
    EXPECT_EQ(p.core.reply_complete, 0);
    EXPECT_EQ(p.core.reply_timed_out, 0);
    EXPECT_EQ(p.link.reply_timer, 0);
    EXPECT_EQ(vp.virtual_serial().next_tick_due_us(), INT64_MAX) << "a countdown still runs";
    EXPECT_EQ(p.link.command_outstanding, 0);
    EXPECT_EQ(p.commands.field_edit_active, 0);
  }

  void expect_port(long baud, Parity parity, int data_bits) {
    const LineSettings s = vp.serial().line_settings();
    EXPECT_EQ(s.baud, baud);
    EXPECT_EQ(s.parity, parity);
    EXPECT_EQ(s.data_bits, data_bits);
  }

  void expect_text(int row, int col, const std::string& text, int colour) {
    EXPECT_EQ(text_at(row, col, text.size()), text) << row << "," << col;
    EXPECT_EQ(colour_at(row, col), colour) << row << "," << col << " " << text;
  }

  // Frames sent in the next `us` of main-loop time that were answered.
  std::vector<std::string> answered_polls(int64_t us) {
    const std::size_t from = peer().replies_sent().size();
    run_for(us);
    const auto& r = peer().replies_sent();
    return {r.begin() + static_cast<long>(from), r.end()};
  }
};

// ---- the probe order ----

struct OrderCase {
  const char* name;
  bool redundant;
  int address;
  long baud;
  Parity parity;
  std::size_t probes;  // the answered one included
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class ProbeOrderCase : public Acquire, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(ProbeOrderCase, ProbesGoOutInBlockAndRateOrderUntilTheUnitAnswers) {
  const OrderCase& c = GetParam();
  start_on_comm_page(c.redundant);
  sim::PortSettings& port = c.redundant ? equipment().switch_unit().port
                                        : equipment().transceiver(UnitId::A).port;
  (c.redundant ? equipment().switch_unit().address
               : equipment().transceiver(UnitId::A).address) = c.address;
  port.baud = c.baud;
  port.parity = c.parity;
  const auto sent = run_procedure(c.redundant ? 0 : 1, c.redundant ? acquire_switch_unit
                                                                  : acquire_single_unit);
  const char* command = c.redundant ? "/DLS_" : "/PS_";
  ASSERT_GE(sent.size(), c.probes);
  for (std::size_t i = 0; i < c.probes; ++i)
    ASSERT_EQ(sent[i], std::to_string(probe_order()[i].address) + command) << i;
  // After the search only the switch unit's record is read.
  EXPECT_EQ(sent.size(), c.probes + (c.redundant ? 1 : 0));
  if (c.redundant) {
    EXPECT_EQ(sent.back(), std::to_string(c.address) + "/PACOS_");
  }
  EXPECT_EQ(p.core.config.user_addr, c.address);
  EXPECT_EQ(vp.serial().line_settings().baud, c.baud);
}

INSTANTIATE_TEST_SUITE_P(
    Acquire, ProbeOrderCase,
    ::testing::Values(
        OrderCase{"SingleAt3And9600NineAt19200ThreeAt9600", false, 3, 9600, Parity::Even, 12},
        OrderCase{"SingleFirstProbe", false, 1, 19200, Parity::Even, 1},
        OrderCase{"SingleEndOfTheFirstBlock", false, 9, 300, Parity::Even, 63},
        OrderCase{"SingleSecondBlockStartsAt19200Again", false, 10, 19200, Parity::Even, 64},
        OrderCase{"SingleTheLastAddressThereIs", false, 255, 300, Parity::Even, 1785},
        OrderCase{"Switch5At9600TransceiversAt2And3PassedOver", true, 5, 9600, Parity::Even, 14},
        OrderCase{"Switch7At2400Odd", true, 7, 2400, Parity::Odd, 34}),
    [](const ::testing::TestParamInfo<OrderCase>& i) { return std::string(i.param.name); });

// ---- found ----

TEST_F(Acquire, SingleTransceiverAt3And9600IsFoundAndPolled) {
  // The file says 19200 and odd parity: the settings to be replaced.
  start_on_comm_page(false, 1, 6, 1);
  equipment().transceiver(UnitId::A).address = 3;
  const auto sent = run_procedure(1, acquire_single_unit);
  ASSERT_EQ(sent.size(), 12u);
  EXPECT_EQ(sent.back(), "3/PS_");

  // Found, but still marked "No Communication" until its first poll answers: dim.
  expect_text(6, 44, "3  ", kDim);
  expect_text(7, 44, "9600", kDim);
  expect_text(8, 44, "EV", kDim);
  expect_text(10, 46, "NO     ", kDim);
  expect_port(9600, Parity::Even, 7);
  EXPECT_EQ(p.core.config.user_br, 0);
  EXPECT_EQ(p.core.config.baud_text, "9600");
  EXPECT_EQ(p.core.config.user_ps, ParityIndex::Even7);  // answered without "?": even, as the port
  EXPECT_EQ(read_file("zeltra.ini"), ini_text(false, 3, 0, 0));
  expect_clean_reception();
  EXPECT_TRUE(vp.console().cursor_shown());

  // Polling starts a clean cycle and reaches the unit at its address.
  const auto replies = answered_polls(10 * kSecond);
  ASSERT_FALSE(replies.empty());
  EXPECT_EQ(replies.front(), ">3/ET_TRX-4400 SW_2.0\r]");
  EXPECT_EQ(text_at(2, 37, 15), "TRX-4400 SW_2.0");
}

TEST_F(Acquire, ThePollReplyUnderWayWhenTheSearchStartsIsNotTakenForAnAnswer) {
  start_on_comm_page(false);
  // The poll's reply is still coming when the first probe (at 19200) goes out.
  while (!p.link.command_outstanding) run_for(kSecond / 20);
  const auto sent = run_procedure(1, acquire_single_unit, false);
  EXPECT_EQ(sent.size(), 10u);
  expect_port(9600, Parity::Even, 7);
  EXPECT_EQ(p.core.config.user_br, 0);
  expect_clean_reception();
  EXPECT_FALSE(answered_polls(5 * kSecond).empty());
}

TEST_F(Acquire, SwitchUnitAtOddParityAnd2400IsFoundWithItsTransceiverRecord) {
  start_on_comm_page(true);
  sim::SwitchUnit& s = equipment().switch_unit();
  s.address = 7;
  s.port.baud = 2400;
  s.port.parity = Parity::Odd;
  equipment().transceiver(UnitId::A).address = 12;
  equipment().transceiver(UnitId::B).address = 13;
  equipment().transceiver(UnitId::B).port.baud = 4800;
  const auto sent = run_procedure(0, acquire_switch_unit);
  EXPECT_EQ(sent.back(), "7/PACOS_");

  expect_text(6, 18, "7  ", kSelect);
  expect_text(7, 18, "2400", kSelect);
  expect_text(8, 18, "OD", kSelect);
  expect_text(10, 20, "NO     ", kSelect);
  // The switch unit's record of the transceivers, from its PACOS_ reply.
  expect_text(6, 44, "12", kSelect);
  expect_text(6, 71, "13", kSelect);
  EXPECT_STREQ(comm_field(p, Unit::B, 1).value, "4800 ");
  expect_port(2400, Parity::Odd, 7);
  EXPECT_EQ(p.core.config.user_ps, ParityIndex::Odd7);
  EXPECT_EQ(read_file("zeltra.ini"), ini_text(true, 7, 2, 1));
  expect_clean_reception();

  const auto replies = answered_polls(10 * kSecond);
  ASSERT_FALSE(replies.empty());
  EXPECT_EQ(replies.front().substr(0, 3), ">7/");
}

struct ParityCase {
  Parity unit_parity;
  int user_ps;
  const char* text;
  Parity port_parity;
  int data_bits;
};
void PrintTo(const ParityCase& c, std::ostream* os) { *os << c.text; }

class ParityFollowed : public Acquire, public ::testing::WithParamInterface<ParityCase> {};

TEST_P(ParityFollowed, ThePortFollowsTheParityTheReplySays) {
  const ParityCase& c = GetParam();
  // The file's parity is never the unit's, so each case changes it.
  start_on_comm_page(false, 1, 0, c.user_ps == 1 ? 2 : 1);
  equipment().transceiver(UnitId::A).port.parity = c.unit_parity;
  run_procedure(1, acquire_single_unit);
  EXPECT_EQ(p.core.config.user_ps, parity_no(c.user_ps));
  expect_text(8, 44, c.text, kDim);  // still marked "No Communication"
  expect_port(9600, c.port_parity, c.data_bits);
  EXPECT_EQ(read_file("zeltra.ini"), ini_text(false, 1, 0, c.user_ps));
  // The unit answers at the new settings, and its values are drawn normally at once.
  EXPECT_FALSE(answered_polls(5 * kSecond).empty());
  expect_text(8, 44, c.text, kSelect);
}

INSTANTIATE_TEST_SUITE_P(Acquire, ParityFollowed,
                         ::testing::Values(ParityCase{Parity::Odd, 1, "OD", Parity::Odd, 7},
                                           ParityCase{Parity::None, 2, "NO", Parity::None, 8},
                                           ParityCase{Parity::Even, 0, "EV", Parity::Even, 7}),
                         [](const ::testing::TestParamInfo<ParityCase>& i) {
                           return std::string(i.param.text);
                         });

// The unit's field while the search runs, seen each time a frame's CR reaches the line.
class WatchingPeer : public SerialPeer {
 public:
  WatchingPeer(SerialPeer& inner, Console& console) : inner_(inner), console_(console) {}
  void byte_from_pc(const LineByte& b, int64_t t_us) override {
    if (b.byte == '\r') {
      std::string s;
      for (int col = 46; col < 53; ++col) {
        const Cell& c = console_.cell(10, col);
        s += c.text ? static_cast<char>(c.ch) : ' ';
      }
      seen.push_back(s);
    }
    inner_.byte_from_pc(b, t_us);
  }
  int64_t next_send_us() const override { return inner_.next_send_us(); }
  bool take_byte(int64_t now_us, LineByte& out) override { return inner_.take_byte(now_us, out); }
  std::vector<std::string> seen;

 private:
  SerialPeer& inner_;
  Console& console_;
};

TEST_F(Acquire, WorkingBlinksInTheFieldWhileTheSearchRuns) {
  start_on_comm_page(false);
  equipment().transceiver(UnitId::A).address = 40;
  WatchingPeer watch(peer(), vp.console());
  vp.attach_peer(&watch);
  run_procedure(1, acquire_single_unit);
  vp.attach_peer(&peer());
  // The first probe may go out before the first half-second tick.
  ASSERT_GT(watch.seen.size(), 2u);
  const std::set<std::string> shown(watch.seen.begin() + 1, watch.seen.end());
  EXPECT_EQ(shown, (std::set<std::string>{"WORKING", "       "}));
  EXPECT_EQ(colour_at(10, 46), kSelect);
}

// ---- from the keys ----

TEST_F(Acquire, AcquireCommYesAndEnterFindTheSwitchUnitAndPollingFollows) {
  start_on_comm_page(true);
  sim::SwitchUnit& s = equipment().switch_unit();
  s.address = 4;
  s.port.baud = 4800;
  s.port.parity = Parity::None;
  // The selection starts at the switch unit's address; its "Acquire Comm?" field is the
  // fourth.
  const int64_t t = vp.elapsed_us();
  for (int i = 0; i < 3; ++i) vp.key_at(t + i * kSecond / 10, keys::kDown);
  vp.type_at(t + kSecond / 2, " ");
  vp.type_at(t + kSecond, "\r");
  run_for(90 * kSecond);
  expect_text(6, 18, "4  ", kSelect);
  expect_text(7, 18, "4800", kSelect);
  expect_text(8, 18, "NO", kSelect);
  expect_text(10, 20, "NO     ", kSelect);
  expect_port(4800, Parity::None, 8);
  EXPECT_EQ(read_file("zeltra.ini"), ini_text(true, 4, 1, 2));
  EXPECT_EQ(p.commands.field_edit_active, 0);
  // Polling goes on at the new settings.
  const auto replies = answered_polls(10 * kSecond);
  ASSERT_FALSE(replies.empty());
  EXPECT_EQ(replies.back().substr(0, 1), ">");
  EXPECT_NE(text_at(2, 7, 16), "No Communication");
}

// A configured address that is no unit address (0, a typo in the setup dialogue) marks the
// setting frame that Enter begins, which never goes out; that mark must not swallow the
// search's first probe, address 1 at 19200.
TEST_F(Acquire, FromAnAddressThatIsNoUnitAddressTheFirstProbeReachesTheLine) {
  start_on_comm_page(false, 0);
  equipment().transceiver(UnitId::A).port.baud = 19200;
  quiet_line();
  const std::size_t from = vp.bytes_written().size();
  const int64_t t = vp.elapsed_us();
  for (int i = 0; i < 3; ++i) vp.key_at(t + i * kSecond / 10, keys::kDown);
  vp.type_at(t + kSecond / 2, " ");
  vp.type_at(t + kSecond, "\r");
  run_for(20 * kSecond);
  const std::string bytes = vp.bytes_written().substr(from);
  EXPECT_EQ(bytes.substr(0, bytes.find('\r')), "<1/PS_");
  EXPECT_EQ(p.core.config.user_addr, 1);
  expect_port(19200, Parity::Even, 7);
}

TEST_F(Acquire, EscStopsTheSearchFromTheKeysAndASecondSearchFindsTheUnit) {
  start_on_comm_page(true);
  int64_t t = vp.elapsed_us();
  for (int i = 0; i < 3; ++i) vp.key_at(t + i * kSecond / 10, keys::kDown);
  vp.type_at(t + kSecond / 2, " ");
  vp.type_at(t + kSecond, "\r");
  vp.type_at(t + 2 * kSecond, "\x1b");
  run_for(10 * kSecond);
  expect_text(10, 20, "NO     ", kSelect);
  EXPECT_EQ(p.commands.field_edit_active, 0);
  EXPECT_GT(answered_polls(10 * kSecond).size(), 5u);

  sim::SwitchUnit& s = equipment().switch_unit();
  s.address = 5;
  s.port.baud = 19200;
  s.port.parity = Parity::Odd;
  run_for(10 * kSecond);
  t = vp.elapsed_us();
  vp.type_at(t, " ");
  vp.type_at(t + kSecond / 10, "\r");
  run_for(30 * kSecond);
  expect_text(6, 18, "5  ", kSelect);
  expect_port(19200, Parity::Odd, 7);
}

// ---- not found ----

TEST_F(Acquire, NothingAnsweringEndsInFailedAfterTheWholeRange) {
  start_on_comm_page(false, 1, 2, 1);
  equipment().transceiver(UnitId::A).silent = true;
  const int64_t began = vp.elapsed_us();
  const auto sent = run_procedure(1, acquire_single_unit);
  ASSERT_EQ(sent.size(), probe_order().size());
  EXPECT_EQ(sent.back(), "255/PS_");
  // 29 blocks of up to nine addresses at seven rates: close to an hour.
  const int64_t took = vp.elapsed_us() - began;
  EXPECT_GT(took, 50 * 60 * kSecond);
  EXPECT_LT(took, 60 * 60 * kSecond);

  expect_text(10, 46, "FAILED", kAlarm);
  EXPECT_STREQ(comm_field(p, Unit::A, 3).value, "NO ");
  // The port is at 9600 and the settings say so; the file keeps what it had.
  expect_port(9600, Parity::Even, 7);
  EXPECT_EQ(p.core.config.user_br, 0);
  EXPECT_EQ(p.core.config.baud_text, "9600");
  EXPECT_EQ(p.core.config.user_ps, ParityIndex::Even7);
  EXPECT_EQ(read_file("zeltra.ini"), ini_text(false, 1, 2, 1));
  expect_clean_reception();

  // "FAILED" stays through the polls until the next key on the page.
  equipment().transceiver(UnitId::A).silent = false;
  EXPECT_FALSE(answered_polls(10 * kSecond).empty());
  expect_text(10, 46, "FAILED", kAlarm);
  vp.key_at(vp.elapsed_us(), keys::kUp);
  run_for(kSecond);
  expect_text(10, 46, "NO     ", kSelect);
}

TEST_F(Acquire, AKeyStopsTheSearchAfterTheCurrentProbeAndRestoresThePort) {
  start_on_comm_page(false, 1, 1, 1);  // 4800, odd
  equipment().transceiver(UnitId::A).silent = true;
  // Each probe at 19200 waits 45 ticks (about 2.5 s): the key comes during the third.
  quiet_line();
  vp.type_at(vp.elapsed_us() + 6 * kSecond, "x");
  const auto sent = run_procedure(1, acquire_single_unit);
  EXPECT_EQ(sent.size(), 3u);
  expect_text(10, 46, "NO     ", kSelect);
  EXPECT_EQ(p.commands.failed_notice_unit, std::nullopt);
  expect_port(4800, Parity::Odd, 7);
  EXPECT_EQ(p.core.config.user_br, 1);
  EXPECT_EQ(p.core.config.user_ps, ParityIndex::Odd7);
  EXPECT_EQ(read_file("zeltra.ini"), ini_text(false, 1, 1, 1));
  expect_clean_reception();
  // The key is left for the keyboard dispatcher.
  EXPECT_TRUE(vp.key_waiting());
}

TEST_F(Acquire, ARequestToEndStopsTheSearchAtOnceAndTheLoopThenEnds) {
  start_on_comm_page(false, 1, 1, 1);  // 4800, odd
  equipment().transceiver(UnitId::A).silent = true;
  quiet_line();
  // SIGTERM during the third probe: every wait returns at once from then on, so a search
  // that went on waiting for its countdowns would spin until the end of its range.
  const int64_t request = vp.elapsed_us() + 6 * kSecond;
  vp.stop_at(request);
  const auto sent = run_procedure(1, acquire_single_unit);
  EXPECT_EQ(sent.size(), 3u);
  EXPECT_EQ(vp.elapsed_us(), request);
  expect_text(10, 46, "NO     ", kSelect);
  expect_port(4800, Parity::Odd, 7);
  EXPECT_EQ(read_file("zeltra.ini"), ini_text(false, 1, 1, 1));
  EXPECT_EQ(main_loop_pass(p), PassResult::Exit);
}

TEST_F(Acquire, ARequestToEndStopsThePollWait) {
  start_on_comm_page(true);
  equipment().switch_unit().silent = true;
  quiet_line();
  const int64_t request = vp.elapsed_us() + kSecond / 2;
  vp.stop_at(request);
  run_procedure(1, acquire_unit_via_switch);
  EXPECT_EQ(vp.elapsed_us(), request);
  expect_text(10, 46, "NO     ", kSelect);
  EXPECT_EQ(main_loop_pass(p), PassResult::Exit);
}

// ---- asking the switch unit ----

TEST_F(Acquire, PollReplyGivesTheTransceiversSettingsAndItsSlotComesNext) {
  start_on_comm_page(true);
  sim::Transceiver& b = equipment().transceiver(UnitId::B);
  b.address = 9;
  b.port.baud = 4800;
  b.port.parity = Parity::None;
  const auto sent = run_procedure(2, acquire_unit_via_switch);
  // A new address is taken from two reports that agree.
  EXPECT_EQ(sent, (std::vector<std::string>{"1/POLL_B", "1/POLL_B"}));
  expect_text(6, 71, "9  ", kSelect);
  expect_text(7, 71, "4800", kSelect);
  expect_text(8, 71, "NO", kSelect);
  expect_text(10, 73, "NO     ", kSelect);
  EXPECT_STREQ(status_field(p, Unit::Switch, 5).value, "9");
  // The PC keeps talking to the switch unit.
  expect_port(9600, Parity::Even, 7);
  EXPECT_EQ(read_file("zeltra.ini"), ini_text(true, 1, 0, 0));
  expect_clean_reception();

  // Unit B's slot is next, at its new address.
  const std::size_t from = peer().frames_received().size();
  run_for(5 * kSecond);
  const auto polled = frames(from);
  ASSERT_FALSE(polled.empty());
  EXPECT_EQ(polled.front().substr(0, 2), "9/") << ::testing::PrintToString(polled);
}

TEST_F(Acquire, UnableToPollShowsFailedUntilTheNextKey) {
  start_on_comm_page(true);
  equipment().transceiver(UnitId::A).silent = true;
  const std::string address_before = comm_field(p, Unit::A, 0).value;
  run_procedure(1, acquire_unit_via_switch);
  expect_text(10, 46, "FAILED", kAlarm);
  EXPECT_STREQ(comm_field(p, Unit::A, 3).value, "NO ");
  EXPECT_EQ(comm_field(p, Unit::A, 0).value, address_before);
  expect_clean_reception();
  EXPECT_EQ(p.core.switch_slot_done, 1);
  EXPECT_EQ(p.core.unit_a_slot_done, 0);
  EXPECT_EQ(p.core.unit_b_slot_done, 1);
  run_for(10 * kSecond);
  expect_text(10, 46, "FAILED", kAlarm);
  vp.key_at(vp.elapsed_us(), keys::kDown);
  run_for(kSecond);
  expect_text(10, 46, "NO     ", kDim);  // Unit A is still silent
}

TEST_F(Acquire, SilentSwitchUnitEndsThePollWaitInFailed) {
  start_on_comm_page(true);
  equipment().switch_unit().silent = true;
  const int64_t began = vp.elapsed_us();
  run_procedure(2, acquire_unit_via_switch);
  // The probe time-out at 9600 baud: 27 ticks, about 1.5 s.
  EXPECT_LT(vp.elapsed_us() - began, 2 * kSecond);
  expect_text(10, 73, "FAILED", kAlarm);
  expect_clean_reception();
}

TEST_F(Acquire, AKeyStopsThePollWait) {
  start_on_comm_page(true);
  equipment().switch_unit().silent = true;
  quiet_line();
  const int64_t began = vp.elapsed_us();
  vp.type_at(began + kSecond / 2, "x");
  run_procedure(1, acquire_unit_via_switch);
  EXPECT_LT(vp.elapsed_us() - began, kSecond);
  expect_text(10, 46, "NO     ", kSelect);
  expect_clean_reception();
  EXPECT_TRUE(vp.key_waiting());
}

// Answers each frame with what `answer` says for it ("" for silence), at the PC's settings.
class AnsweringPeer : public SerialPeer {
 public:
  explicit AnsweringPeer(std::function<std::string(const std::string&)> answer)
      : answer_(std::move(answer)) {}
  void byte_from_pc(const LineByte& b, int64_t t_us) override {
    if (b.byte == '<') frame_.clear();
    if (b.byte != '\r') {
      frame_ += static_cast<char>(b.byte);
      return;
    }
    const std::string reply = answer_(frame_);
    for (std::size_t i = 0; i < reply.size(); ++i)
      queue_.push_back({t_us + 20000 + static_cast<int64_t>(i) * 1200,
                        LineByte{static_cast<uint8_t>(reply[i]), b.settings}});
  }
  int64_t next_send_us() const override { return queue_.empty() ? INT64_MAX : queue_.front().first; }
  bool take_byte(int64_t now_us, LineByte& out) override {
    if (queue_.empty() || queue_.front().first > now_us) return false;
    out = queue_.front().second;
    queue_.pop_front();
    return true;
  }

 private:
  std::function<std::string(const std::string&)> answer_;
  std::string frame_;
  std::deque<std::pair<int64_t, LineByte>> queue_;
};

struct ReportCase {
  const char* name;
  const char* reply;
  const char* address;  // the texts the fields end with; the defaults are "3", "9600", "EV"
  const char* rate;
  const char* parity;
};
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class PortReport : public Acquire, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(PortReport, EachLineOfThePollReplyIsTakenWhenItHoldsAValueThereIs) {
  const ReportCase& c = GetParam();
  start_on_comm_page(true);
  const std::string reply = c.reply;
  AnsweringPeer switch_unit([&](const std::string&) { return reply; });
  vp.attach_peer(&switch_unit);
  run_procedure(2, acquire_unit_via_switch);
  vp.attach_peer(&peer());
  EXPECT_STREQ(comm_field(p, Unit::B, 0).value, c.address);
  EXPECT_STREQ(comm_field(p, Unit::B, 1).value, c.rate);
  EXPECT_STREQ(comm_field(p, Unit::B, 2).value, c.parity);
  expect_text(10, 73, "NO     ", kSelect);
}

INSTANTIATE_TEST_SUITE_P(
    Acquire, PortReport,
    ::testing::Values(
        ReportCase{"AllThree", ">1/POLL_B\rAddress = 12\rBaud Rate = 300\rParity = OD\r]", "12",
                   "300", "OD"},
        ReportCase{"NoRateLine", ">1/POLL_B\rAddress = 12\rParity = NO\r]", "12", "9600", "NO"},
        ReportCase{"GarbledAddressAndRate",
                   ">1/POLL_B\rAddress = 1x\rBaud Rate = 96O0\rParity = OD\r]", "3", "9600", "OD"},
        ReportCase{"AddressTooLong", ">1/POLL_B\rAddress = 1234\rBaud Rate = 4800\r]", "3", "4800",
                   "EV"}),
    [](const ::testing::TestParamInfo<ReportCase>& i) { return std::string(i.param.name); });

TEST_F(Acquire, GarbledSwitchRecordChangesNoTransceiverSetting) {
  start_on_comm_page(true);
  const std::string a = comm_field(p, Unit::A, 0).value;
  const std::string b = comm_field(p, Unit::B, 0).value;
  AnsweringPeer garbling([](const std::string& frame) -> std::string {
    if (frame == "<1/DLS_") return ">1/DLS_A\r]";
    if (frame == "<1/PACOS_") return ">1/PACOS_0F0G0S0000\r]";
    return "";
  });
  vp.attach_peer(&garbling);
  const auto sent = run_procedure(0, acquire_switch_unit);
  vp.attach_peer(&peer());
  EXPECT_EQ(sent.back(), "1/PACOS_");
  EXPECT_EQ(p.core.config.user_addr, 1);
  EXPECT_EQ(comm_field(p, Unit::A, 0).value, a);
  EXPECT_EQ(comm_field(p, Unit::B, 0).value, b);
  expect_text(10, 20, "NO     ", kSelect);
  expect_clean_reception();
}

// A report whose address digit the line changed: asked again, the switch unit names the
// address in use, and that one stays.
TEST_F(Acquire, PortReportWithAGarbledAddressIsNotTakenWhenTheSecondDisagrees) {
  start_on_comm_page(true);
  int asked = 0;
  AnsweringPeer once_garbled([&](const std::string& frame) -> std::string {
    if (frame != "<1/POLL_B") return "";
    return ++asked == 1 ? ">1/POLL_B\rAddress = 8\rBaud Rate = 9600\rParity = EV\r]"
                        : ">1/POLL_B\rAddress = 3\rBaud Rate = 9600\rParity = EV\r]";
  });
  vp.attach_peer(&once_garbled);
  const auto sent = run_procedure(2, acquire_unit_via_switch);
  vp.attach_peer(&peer());
  EXPECT_EQ(sent, (std::vector<std::string>{"1/POLL_B", "1/POLL_B"}));
  EXPECT_STREQ(comm_field(p, Unit::B, 0).value, "3");
  EXPECT_STREQ(status_field(p, Unit::Switch, 5).value, "3");
  expect_text(6, 71, "3  ", kSelect);
  expect_clean_reception();
}

TEST_F(Acquire, ErrorReplyToPollChangesNothing) {
  start_on_comm_page(true);
  const std::string address = comm_field(p, Unit::B, 0).value;
  const std::string baud = comm_field(p, Unit::B, 1).value;
  const std::string parity = comm_field(p, Unit::B, 2).value;
  set_field_text(comm_field(p, Unit::B, 3), "YES");
  const uint8_t slots[3] = {p.core.switch_slot_done, p.core.unit_a_slot_done, p.core.unit_b_slot_done};
  AnsweringPeer refusing([](const std::string&) { return std::string(">1/POLL_?2\r]"); });
  vp.attach_peer(&refusing);
  run_procedure(2, acquire_unit_via_switch);
  vp.attach_peer(&peer());
  EXPECT_EQ(comm_field(p, Unit::B, 0).value, address);
  EXPECT_EQ(comm_field(p, Unit::B, 1).value, baud);
  EXPECT_EQ(comm_field(p, Unit::B, 2).value, parity);
  EXPECT_STREQ(comm_field(p, Unit::B, 3).value, "YES");
  expect_text(10, 73, "YES    ", kSelect);
  EXPECT_EQ(p.core.switch_slot_done, slots[0]);
  EXPECT_EQ(p.core.unit_a_slot_done, slots[1]);
  EXPECT_EQ(p.core.unit_b_slot_done, slots[2]);
  expect_clean_reception();
}

}  // namespace
}  // namespace zeltra::integration
