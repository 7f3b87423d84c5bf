#include "link/frames.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "state/fields.h"

namespace zeltra {
namespace {

using test::LinkFixture;

void set_addresses(Program& p, const char* sw, const char* a, const char* b) {
  set_field_text(comm_field(p, 0, 0), sw);
  set_field_text(comm_field(p, 1, 0), a);
  set_field_text(comm_field(p, 2, 0), b);
}

TEST(Frames, PollFrameBytes) {
  LinkFixture f;
  set_addresses(f.p, "1", "12", "3");
  send_command(f.p, 1, "PACFS_", false);
  ASSERT_EQ(f.platform.serial_.frames.size(), 1u);
  const std::string expected = "\x3C\x31\x32\x2F\x50\x41\x43\x46\x53\x5F\x0D";
  EXPECT_EQ(f.platform.serial_.frames[0], expected);
}

TEST(Frames, TransmissionStepsInOrderAndIdlesWhileSending) {
  // A key that waits unread (the keyboard is locked while a poll goes out) must not turn
  // the wait for the transmitter into a spin.
  for (const bool key_waiting : {false, true}) {
    LinkFixture f;
    set_addresses(f.p, "5", "6", "7");
    f.platform.key_is_waiting = key_waiting;
    f.platform.serial_.busy_checks = 2;
    send_command(f.p, 0, "ET_", true);
    const std::vector<std::string> expected = {
        "discard_on", "flush_receive", "hold", "flush_transmit", "write", "rts_up", "release",
        "idle",       "idle",          "countdown", "rts_down",  "discard_off"};
    EXPECT_EQ(f.platform.serial_.ops, expected) << "key waiting " << key_waiting;
    EXPECT_EQ(f.platform.serial_.frames[0], "<5/ET_\r");
    EXPECT_EQ(f.p.link.command_outstanding, 1);
    EXPECT_EQ(f.platform.serial_.countdown, &f.p.link.reply_countdown);
    EXPECT_EQ(f.platform.serial_.countdown_at_start, 72);
    EXPECT_EQ(f.p.link.reply_timer, 7);
    f.platform.serial_.notify(7);
    EXPECT_EQ(f.p.core.reply_timed_out, 1);
  }
}

TEST(Frames, StrayBytesCollectedBeforeAFrameAreNotGluedToItsReply) {
  LinkFixture f;
  set_addresses(f.p, "1", "2", "3");
  std::strcpy(f.p.core.reply_buffer, "A-?");
  f.p.core.reply_write_pos = 3;
  send_command(f.p, 0, "ET_", true);
  EXPECT_STREQ(f.p.core.reply_buffer, "");
  EXPECT_EQ(f.p.core.reply_write_pos, 0u);
}

TEST(Frames, ReplyTimeoutTable) {
  struct Case {
    uint8_t long_timeout;
    uint8_t user_br;
    int32_t ticks;
  } cases[] = {{0, 0, 36}, {0, 3, 36}, {0, 4, 72}, {0, 5, 72}, {0, 6, 72},
               {1, 0, 72}, {1, 2, 72}, {1, 4, 126}, {1, 5, 126}, {1, 6, 126}};
  for (const Case& c : cases) {
    EXPECT_EQ(reply_timeout_ticks(c.long_timeout, c.user_br), c.ticks)
        << int(c.long_timeout) << " " << int(c.user_br);
  }
}

TEST(Frames, AddressChoiceWhileEditingTheAddressEntry) {
  struct Case {
    bool redundant;
    bool editing;
    int screen;
    int sel_entry;
    int sel_unit;
    int unit;  // frame for
    const char* address;
  } cases[] = {
      // no edit, or an edit elsewhere: own address
      {true, false, 3, 0, 0, 0, "1"},
      {true, true, 1, 0, 0, 0, "1"},
      {true, true, 3, 1, 0, 0, "1"},
      // switch unit: the pre-edit text
      {true, true, 3, 0, 0, 0, "99"},
      {false, true, 3, 0, 0, 0, "99"},
      {true, true, 3, 0, 1, 0, "1"},
      // redundant transceivers: the switch unit's address when their own entry is edited
      {true, true, 3, 0, 1, 1, "1"},
      {true, true, 3, 0, 2, 1, "2"},
      {true, true, 3, 0, 2, 2, "1"},
      {true, true, 3, 0, 0, 2, "3"},
      // single: Unit A always the pre-edit text
      {false, true, 3, 0, 0, 1, "99"},
      {false, true, 3, 0, 1, 1, "99"},
      {false, true, 3, 0, 2, 1, "99"},
      {false, false, 3, 0, 1, 1, "2"},
  };
  for (const Case& c : cases) {
    LinkFixture f(c.redundant);
    set_addresses(f.p, "1", "2", "3");
    std::strcpy(f.p.commands.saved_field_text, "99");
    f.p.commands.field_edit_active = c.editing;
    f.p.screens.current_screen = screen_of_code(c.screen);
    f.p.screens.sel_entry = c.sel_entry;
    f.p.screens.sel_unit = c.sel_unit;
    begin_frame(f.p, c.unit);
    EXPECT_EQ(std::string(f.p.link.tx_buffer), std::string("<") + c.address + "/")
        << "redundant " << c.redundant << " unit " << c.unit << " sel_unit " << c.sel_unit
        << " screen " << c.screen << " entry " << c.sel_entry;
  }
}

TEST(Frames, OverlongFrameTextStaysInsideTheBuffer) {
  LinkFixture f;
  set_addresses(f.p, "1", "2", "3");
  begin_frame(f.p, 0);
  append_frame_text(f.p, std::string(500, 'Z'));
  EXPECT_EQ(std::strlen(f.p.link.tx_buffer), kTxBufferSize - 1);
}

}  // namespace
}  // namespace zeltra
