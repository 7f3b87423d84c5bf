// Random and mutated replies through collection and dispatch for every command code: no
// crash, no overrun (the sanitizers watch), no field or header text past its capacity.
// ZELTRA_FUZZ_COUNT sets the number of replies, ZELTRA_FUZZ_SEED the seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "link_fixture.h"
#include "link/reception.h"
#include "link/replies.h"
#include "screens/fault_log.h"
#include "state/fields.h"

namespace zeltra {
namespace {

long env_or(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v ? std::strtol(v, nullptr, 10) : fallback;
}

const std::vector<std::string> kRealReplies = {
    ">1/ET_\r- SWU-880 SW_1.4\rA = TRX-4400 SW_2.0\rB = TRX-4400 SW_2.0\r]",
    ">1/ET_\r- SWU-880 SW_1.4\rA = None\rB = TRX-4400 SW_2.0\r]",
    ">2/ET_TRX-4400 SW_2.0\r]",
    ">3/ET_TRX-4400 SW_1.6\r]",
    ">1/PACOS_0F02030000\r]",
    ">1/PACMS_AEAE7E96\r]",
    ">2/PACOS_181F0F6E7D1942\r]",
    ">2/PACMS_4B4A5EFEFEFEFEFE\r]",
    ">1/PACFS_\x08\x08\x08\x08\r]",
    ">2/PACFS_\x08\x08\x08\x08\x08\r]",
    ">2/PACFS_\x09\x0A\x4C\x38\x18\r]",
    ">2/SEL_\r 1 UCF=6175.0\rDCF=3950.0\rUCA=12.5\rDCA=3.0\r 2 None\r 3 UCF=6200.0\r]",
    ">2/PGM_1 PROG 2 NONE 3 PROG\r]",
    ">1/ASR_1\r]",
    ">2/BR_9600\r]",
    ">2/PS_EV\r]",
    ">2/LM_EN\r]",
    ">2/RFJ_128\r]",
    ">2/RSW_INDEP\r]",
    ">2/XFE_OFF\r]",
    ">2/PACOS_?1 UNKNOWN COMMAND\r]",
    ">2/RF_REFUSED: UNIT LOCKED\r]",
};

const int kCodes[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 21, 22, 31, 32, 33, 34,
                      35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 50, 51, 60, 61, 70, 71,
                      80, 81, 0,  99, -1, 255};

std::string mutate(std::mt19937& rng, std::string s) {
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % (n ? n : 1)); };
  const int edits = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < edits; ++i) {
    switch (rng() % 9) {
      case 0: s.resize(pick(s.size() + 1)); break;
      case 1: s.insert(pick(s.size() + 1), 1, "?_\r]>"[rng() % 5]); break;
      case 2: s.insert(pick(s.size() + 1), 1, '\0'); break;
      case 3: s.insert(pick(s.size() + 1), 1, static_cast<char>(0x80 + rng() % 128)); break;
      case 4: if (!s.empty()) s[pick(s.size())] = static_cast<char>(rng() % 256); break;
      case 5: s.insert(pick(s.size() + 1), std::string(pick(400), static_cast<char>('0' + rng() % 75))); break;
      case 6: if (!s.empty()) s.erase(pick(s.size()), 1 + pick(8)); break;
      case 7: {
        std::string noise(pick(60), ' ');
        for (char& c : noise) c = static_cast<char>(rng() % 256);
        s.insert(pick(s.size() + 1), noise);
        break;
      }
      default: s += s.substr(0, pick(s.size())); break;
    }
  }
  return s;
}

// Bytes arrive in batches; the main loop stores a whole batch (its bounded store step),
// then hands a completed reply to the dispatcher.
void collect_and_dispatch(Program& p, std::mt19937& rng, const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t batch = 1 + rng() % 24;
    for (std::size_t i = 0; i < batch && at < bytes.size(); ++i, ++at)
      store_received_byte(p.core, static_cast<uint8_t>(bytes[at]));
    if (p.core.reply_complete) {
      p.core.reply_complete = 0;
      dispatch_reply(p);
      // Whatever the reply held, dispatch leaves the buffer empty for the next one.
      ASSERT_EQ(p.core.reply_buffer[0], '\0');
      ASSERT_EQ(p.core.reply_write_pos, 0u);
    }
  }
}

// Every field's text ends within its capacity (a field without one, capacity 0, stays empty),
// on all three pages, and every unit header text within its buffer.
template <typename Table>
void check_fields(const Table& table) {
  for (const FieldDesc& f : table) {
    ASSERT_LT(strnlen(f.value, FieldDesc::kValueSize), std::max<std::size_t>(f.capacity, 1))
        << "field at row " << f.row << " column " << f.col;
  }
}

void check_bounds(Program& p) {
  check_fields(p.screens.status_fields);
  check_fields(p.screens.preselect_fields);
  check_fields(p.screens.comm_fields);
  for (const auto& id : p.screens.unit_id_text) ASSERT_LT(strnlen(id, kUnitIdSize), kUnitIdSize);
}

TEST(ReplyFuzz, RandomAndMutatedRepliesStayInBounds) {
  const long count = env_or("ZELTRA_FUZZ_COUNT", 1500000);
  const auto seed = static_cast<std::mt19937::result_type>(env_or("ZELTRA_FUZZ_SEED", 20261223));
  std::mt19937 rng(seed);
  test::LinkFixture f;
  for (long i = 0; i < count; ++i) {
    Program& p = f.p;
    p.link.last_command_code = kCodes[rng() % std::size(kCodes)];
    p.core.polled_unit = unit_no(static_cast<int>(rng() % 3));
    p.screens.current_screen =
        (rng() % 8 == 0) ? screen_of_code(1 + static_cast<int>(rng() % 6)) : Screen::Status;
    p.commands.field_edit_active = rng() % 16 == 0;
    if (rng() % 64 == 0) clear_fault_marks(p);
    std::string r;
    if (rng() % 8 == 0) {
      r.resize(rng() % 300);
      for (char& c : r) c = static_cast<char>(rng() % 256);
      r += ']';
    } else {
      r = mutate(rng, kRealReplies[rng() % kRealReplies.size()]);
      if (rng() % 2) r += ']';
    }
    collect_and_dispatch(p, rng, r);
    if (!HasFatalFailure()) check_bounds(p);
    if (HasFatalFailure()) {
      ADD_FAILURE() << "seed " << seed << " iteration " << i;
      return;
    }
    // A reply cut short is dropped, as a time-out would leave it.
    p.core.reply_buffer[0] = '\0';
    p.core.reply_write_pos = 0;
    if (p.screens.fault_log.records.size() > 64) init_fault_log(p);
  }
}

}  // namespace
}  // namespace zeltra
