/*
 * Sends well-formed replies through the dispatch and checks what is left in the link state, the
 * buffers and the status fields. A field still reading "XXXXX.X" shows that no decoder ran, and
 * the buffers are filled beforehand so that an empty one proves it was cleared. The last test
 * calls the decoder directly with a reply as long as the buffer holds.
 */
#include "link/replies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "decode_helpers.h"

namespace zeltra {
namespace {

using test::LinkFixture;
using test::reply;
using test::status;

TEST(Dispatch, CodesWithoutDecoderOnlyUnlockAndEmpty) {
  const int codes[] = {0, 13, 20, 23, 30, 47, 52, 62, 72, 82, 99, -1};
  for (int code : codes) {
    LinkFixture f;
    std::strcpy(f.p.link.tx_buffer, "<1/XX_\r");
    reply(f, code, Unit::A, ">2/PACOS_181F0F6E7D1942\r]");
    EXPECT_EQ(f.p.link.key_lock, 0) << code;
    EXPECT_EQ(f.p.core.reply_buffer[0], '\0') << code;
    EXPECT_EQ(f.p.core.reply_write_pos, 0u) << code;
    EXPECT_EQ(f.p.link.tx_buffer[0], '\0') << code;
    EXPECT_EQ(status(f, Unit::A, 0), "XXXXX.X") << code;
  }
}

TEST(Dispatch, TerminalAndEditBranchesDoNotDecode) {
  struct Case {
    int screen;
    // On screen 4 the pending frame stays whether or not a field is being edited; an edit on
    // screen 1 or 3 empties it.
    uint8_t editing;
    bool tx_emptied;
  } cases[] = {{4, 0, false}, {4, 1, false}, {1, 1, true}, {3, 1, true}};
  for (const Case& c : cases) {
    LinkFixture f;
    f.p.screens.current_screen = screen_of_code(c.screen);
    f.p.commands.field_edit_active = c.editing;
    std::strcpy(f.p.link.tx_buffer, "<2/RF_ON\r");
    reply(f, 6, Unit::A, ">2/PACOS_181F0F6E7D1942\r]");
    EXPECT_EQ(status(f, Unit::A, 0), "XXXXX.X");
    EXPECT_EQ(f.p.link.key_lock, 1) << c.screen;  // only a poll reply unlocks
    EXPECT_EQ(f.p.core.reply_buffer[0], '\0');
    EXPECT_EQ(f.p.core.reply_write_pos, 0u);
    EXPECT_EQ(f.p.link.tx_buffer[0] == '\0', c.tx_emptied) << c.screen;
  }
}

TEST(Dispatch, FullReplyBufferFitsTheDecodeCopy) {
  LinkFixture f;
  std::string big = ">1/ET_";
  // One byte stays free for the terminator written below.
  big.resize(kReplyBufferSize - 1, 'Q');
  std::memcpy(f.p.core.reply_buffer, big.data(), big.size());
  f.p.core.reply_buffer[big.size()] = '\0';
  f.p.link.last_command_code = 5;
  f.p.core.polled_unit = Unit::A;
  decode_poll_reply(f.p);  // not in the equipment's form: past the check
  // Of the text after the six characters of ">1/ET_", 17 reach the field; the rest is cut.
  EXPECT_EQ(std::string(f.p.screens.unit_id_text[Unit::A]), std::string(17, 'Q'));
  EXPECT_EQ(f.p.link.no_comm[Unit::A], 0);
}

}  // namespace
}  // namespace zeltra
