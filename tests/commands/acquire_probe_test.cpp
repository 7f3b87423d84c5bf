// The search order, the probe time-outs and the parity an answered probe says.
#include "commands/acquire_probe.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "state/line_texts.h"

namespace zeltra {
namespace {

TEST(ProbeOrder, EveryAddressOfTheEquipmentAtEveryRateOnceInBlocksOfNine) {
  const auto& order = probe_order();
  ASSERT_EQ(order.size(), 255u * 7u);
  std::set<std::pair<int, int>> seen;
  for (const ProbePoint& at : order) {
    EXPECT_GE(at.address, 1);
    EXPECT_LE(at.address, 255);
    seen.insert({at.address, at.b});
  }
  EXPECT_EQ(seen.size(), order.size());

  struct Expected {
    std::size_t index;
    ProbePoint at;
  };
  const Expected table[] = {
      {0, {1, 6}},     {8, {9, 6}},      {9, {1, 0}},      {18, {1, 1}},  {62, {9, 5}},
      {63, {10, 6}},   {126, {19, 6}},   {1764, {253, 6}}, {1766, {255, 6}},
      {1767, {253, 0}}, {1784, {255, 5}},
  };
  for (const Expected& e : table) EXPECT_EQ(order[e.index], e.at) << e.index;
}

TEST(ProbeOrder, TimeOutsAndTextsByRate) {
  struct Row {
    int b;
    long rate;
    const char* field_text;
    int32_t ticks;
  };
  const Row rows[] = {
      {0, 9600, "9600", 27}, {1, 4800, "4800", 27}, {2, 2400, "2400", 27}, {3, 1200, "1200", 32},
      {4, 600, "600 ", 36},  {5, 300, "300 ", 45},  {6, 19200, "19200", 45},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(probe_rate(r.b), r.rate);
    EXPECT_STREQ(probe_field_text(r.b), r.field_text);
    EXPECT_EQ(probe_timeout_ticks(r.b), r.ticks);
  }
}

TEST(ParityOfReply, HintsAndPlainReplies) {
  struct Row {
    const char* reply;
    ParityIndex user_ps;
    const char* text;
  };
  const Row rows[] = {
      {">1/PS_EV\r]", ParityIndex::Even7, "EV"},                 // understood at the probe's even parity
      {">1/DLS_A\r]", ParityIndex::Even7, "EV"},
      {">1/PS_? ODD\r]", ParityIndex::Odd7, "OD"},              // a character after the blank: odd
      {">1/DLS_?  NONE\r]", ParityIndex::None8, "NO"},           // a second blank: none
      {">12/PS_?1 UNKNOWN COMMAND\r]", ParityIndex::Even7, "EV"},  // an error code was heard at even parity
      {">1/PS_?2\r]", ParityIndex::Even7, "EV"},                 // "?" without a blank
  };
  for (const Row& r : rows) {
    EXPECT_EQ(parity_of_reply(r.reply), r.user_ps) << r.reply;
    EXPECT_STREQ(parity_text_of(parity_of_reply(r.reply)), r.text) << r.reply;
  }
}

}  // namespace
}  // namespace zeltra
