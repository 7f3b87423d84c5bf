// Orders and scenarios act on the model as documented.
#include <gtest/gtest.h>

#include "sim/orders.h"
#include "sim/scenario.h"
#include "sim_test_util.h"

namespace zeltra::sim {
namespace {

using testing::frame_reply;

// Each test gets its own equipment, noise source and order target, so no state passes from one
// test to the next. Tests change the model through order() and then look at it either directly in
// eq or through the frames a PC would send with frame_reply().
struct OrdersFixture : ::testing::Test {
  Equipment eq;
  LineNoise noise;
  // eq and noise must stay declared above this member: members are initialised in declaration
  // order, and this initialiser uses both.
  OrderTarget target{eq, noise, false, {}};
  // An accepted order that has nothing to say gives "", a refused one a text that begins with
  // "error:", and help gives its text.
  std::string order(std::string_view line) { return run_order(target, line); }
};

TEST_F(OrdersFixture, OrdersShowInTheNextReply) {
  // Up to three orders, then one frame and the exact reply it must get. For example, "fault A UL
  // on" turns the first status byte from 0x08 into 0x0a, which sets bit 0x02 and leaves the other
  // four bytes at 0x08.
  struct Row {
    const char* orders[3];
    const char* frame;
    const char* reply;
  } rows[] = {
      {{"fault A UL on"}, "<2/PACFS_\r", ">2/PACFS_\x0a\x08\x08\x08\x08\r]"},
      {{"fault A hpa ON", "na A hpa on"}, "<2/PACFS_\r", ">2/PACFS_\x08\x48\x08\x08\x08\r]"},
      {{"fault S XVB on", "na S ULS on"}, "<1/PACFS_\r", ">1/PACFS_\x0a\x08\x18\x08\r]"},
      {{"set A UCT -50", "set A TIV 12.1", "set A HPT na"}, "<2/PACMS_\r", ">2/PACMS_0053FFE6EA9D9FFD\r]"},
      {{"set S XVA 0", "set S 32V 54.3"}, "<1/PACMS_\r", ">1/PACMS_00AE7EFF\r]"},
      {{"set A UCF 6200.0", "set A RF na", "set A SEL 3"}, "<2/PACOS_\r", ">2/PACOS_18380F6E7D1988\r]"},
      {{"set S ULM MAN", "set S DLS B", "set S DLM na"}, "<1/PACOS_\r", ">1/PACOS_8902030000\r]"},
      {{"address A 12", "line A 4800 OD"}, "<1/POLL_A\r", ">1/POLL_A\rAddress = 12\rBaud Rate = 4800\rParity = OD\r]"},
      {{"version A TRX-4400 SW_1.6"}, "<2/RSW_\r", ">2/RSW_?5\r]"},
      // The two transceivers of a pair run the same software.
      {{"version A TRX-4400 SW_1.6"}, "<3/PACOS_\r", ">3/PACOS_09A6062C7D1942\r]"},
      {{"version B TRX-4400 SW_1.6"}, "<2/LFE_\r", ">2/LFE_?5\r]"},
      {{"silent B"}, "<1/ET_\r", ">1/ET_\r- SWU-880 SW_1.4\rA = TRX-4400 SW_2.0\rB = None\r]"},
      {{"silent B", "answer B"}, "<3/LM_\r", ">3/LM_EN\r]"},
      {{"lock S"}, "<1/ULS_B\r", ">1/ULS_REFUSED: UNIT LOCKED\r]"},
      {{"lock A", "unlock A"}, "<2/RF_OFF\r", ">2/RF_OFF\r]"},
      {{"add B UCT 5", "add B UCT -2"}, "<3/PACMS_\r", ">3/PACMS_585362E6EA9D9FF0\r]"},
      {{"preselect A 2 6300.0 4000 1.5 20.5", "preselect a 1 none"}, "<2/SEL_\r",
       ">2/SEL_\r 1 None\r 2 UCF=6300.0\rDCF=4000.0\rUCA=1.5\rDCA=20.5\r 3 UCF=6200.0\r"
       "DCF=3975.0\rUCA=10.0\rDCA=0\r]"},
      {{"preselect B 3 none"}, "<3/PGM_\r", ">3/PGM_1 PROG 2 NONE 3 NONE\r]"},
  };
  for (const Row& r : rows) {
    // The rows share one Equipment, so each starts from a reset one; otherwise a fault or a
    // silenced unit would carry over into the replies of later rows.
    eq.reset(Setup::Redundant);
    for (const char* o : r.orders) {
      // A row with fewer than three orders leaves the remaining pointers null.
      if (o) {
        EXPECT_EQ(order(o), "") << o;
      }
    }
    EXPECT_EQ(frame_reply(eq, r.frame), r.reply) << r.orders[0];
  }
}

TEST_F(OrdersFixture, FaultOrderDrivesTheAutoSwitch) {
  EXPECT_EQ(order("fault A UL on"), "");
  // No frame is sent here: the fault alone has taken the uplink away from A.
  EXPECT_FALSE(eq.switch_unit().uplink_on_a);
  EXPECT_EQ(order("fault A UL off"), "");
  // The uplink is put back on A by an explicit order once the fault is cleared; where it stands
  // between the two orders is not checked.
  EXPECT_EQ(order("set S ULS A"), "");
  EXPECT_TRUE(eq.switch_unit().uplink_on_a);
}

TEST_F(OrdersFixture, BadOrdersAreRefusedAndChangeNothing) {
  // Some of these cannot be parsed, others are well formed but name a wrong unit, item or value:
  // there is no unit C, UCF is not an item of S, and the drift from 40 to 30 has its bounds
  // reversed.
  for (const char* bad : {"fault A NOPE on", "fault A UL maybe", "na A RST on", "na S XVA on",
                          "set A UCT 300", "set A USV abc", "address A 0", "address A 256",
                          "line S 1234 EV", "line S 9600 XX", "frobnicate", "fault C UL on",
                          "set S UCF 6200.0", "garble 101", "drift A UCT 40 30",
                          "preselect S 1 none", "preselect A 4 none", "preselect A 1 6300.0",
                          "preselect A 1 6300.0 4000.0 25.5 0", "preselect A 2 x 4000 1 1"}) {
    // Searching backwards from position 0 can match only at the very start, so the result is 0 for
    // a text with this prefix and npos for anything else.
    EXPECT_EQ(order(bad).rfind("error:", 0), 0u) << bad;
  }
  // All the bad orders ran on the same eq without a reset, so a change left by one of them would
  // show as a difference from untouched equipment in these three replies.
  Equipment fresh;
  EXPECT_EQ(frame_reply(eq, "<2/PACFS_\r"), frame_reply(fresh, "<2/PACFS_\r"));
  EXPECT_EQ(frame_reply(eq, "<2/PACMS_\r"), frame_reply(fresh, "<2/PACMS_\r"));
  EXPECT_EQ(frame_reply(eq, "<1/PACOS_\r"), frame_reply(fresh, "<1/PACOS_\r"));
}

TEST_F(OrdersFixture, SingleSetUpHasOnlyUnitA) {
  EXPECT_EQ(order("setup single"), "");
  EXPECT_EQ(order("fault B UL on").rfind("error:", 0), 0u);
  EXPECT_EQ(order("fault S XVA on").rfind("error:", 0), 0u);
  EXPECT_EQ(order("fault A UL on"), "");
  // In the single set-up, A answers at address 1, with the five status bytes that it gives at
  // address 2 in the redundant one.
  EXPECT_EQ(frame_reply(eq, "<1/PACFS_\r"), ">1/PACFS_\x0a\x08\x08\x08\x08\r]");
}

TEST_F(OrdersFixture, DriftBouncesBetweenItsBounds) {
  order("set A UCT 39");
  std::vector<int> seen;
  for (int i = 0; i < 6; ++i) {
    // Each order moves the value by one step. The direction has to be remembered between orders,
    // since 39 is followed once by 38 and once by 40.
    order("drift A UCT 38 40");
    seen.push_back(eq.transceiver(UnitId::A).monitor[kUct]);
  }
  EXPECT_EQ(seen, (std::vector<int>{40, 39, 38, 39, 40, 39}));
}

TEST_F(OrdersFixture, QuitAndHelp) {
  EXPECT_NE(order("help").find("fault UNIT ITEM on|off"), std::string::npos);
  EXPECT_FALSE(target.quit);
  // The order only raises the flag; ending the program is left to whoever owns the target.
  order("quit");
  EXPECT_TRUE(target.quit);
}

TEST(Scenario, ParsesTimedOrdersAndRunsThemInTimeOrder) {
  std::vector<ScenarioEntry> entries;
  std::string error;
  ASSERT_TRUE(parse_scenario("# demo\n"
                             "set A UCT 30\n"
                             "at 60 fault A UL on   # later\n"
                             "every 20 drift A UCT 30 40\r\n"
                             "every 50 from 5 add S XVA 0.1\n"
                             "\n",
                             entries, error))
      << error;
  // The comment line and the blank line give no entry. The carriage return before a line end is
  // not part of the order, as the drift order taken below shows.
  ASSERT_EQ(entries.size(), 4u);
  ScenarioSchedule s(entries);
  // take_due() uses up what it returns, so the calls below depend on each other and must go
  // forward in time. An order without a time is due at 0, while "every 20" first comes due at 20.
  EXPECT_EQ(s.take_due(0), (std::vector<std::string>{"set A UCT 30"}));
  EXPECT_EQ(s.next_due_s(), 5);
  EXPECT_EQ(s.take_due(20), (std::vector<std::string>{"add S XVA 0.1", "drift A UCT 30 40"}));
  // The drift due at 40 and 60 fell behind: it runs once.
  EXPECT_EQ(s.take_due(60), (std::vector<std::string>{"add S XVA 0.1", "fault A UL on",
                                                      "drift A UCT 30 40"}));
  // Having fallen behind does not shift the period: after 20, 40 and 60 the next drift is due at
  // 80, not before.
  EXPECT_EQ(s.take_due(79.9), std::vector<std::string>{});
  EXPECT_EQ(s.take_due(80), (std::vector<std::string>{"drift A UCT 30 40"}));
}

TEST(Scenario, BadLinesAreReportedWithTheirNumber) {
  for (const char* text : {"at\n", "at x fault A UL on\n", "every 0 drift A UCT 1 2\n",
                           "ok\nevery -5 show\n", "at 10\n"}) {
    // Fresh for each text, so that an error left by the line before cannot satisfy the check.
    std::vector<ScenarioEntry> entries;
    std::string error;
    EXPECT_FALSE(parse_scenario(text, entries, error)) << text;
    EXPECT_EQ(error.rfind("line ", 0), 0u) << text;
  }
}

}  // namespace
}  // namespace zeltra::sim
