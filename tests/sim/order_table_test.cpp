// Every order of the table runs with a good argument and refuses a bad one with its usage;
// help and the simulator's documentation list the same orders as the table.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "sim/orders.h"
#include "sim_test_util.h"

namespace zeltra::sim {
namespace {

using testing::frame_reply;

// A model with the target that orders act on. The target refers to eq and noise, which is why the
// tests can read an order's effect from them; they are declared first so that they exist when it
// is built.
struct Model {
  Equipment eq;
  LineNoise noise;
  OrderTarget target{eq, noise, false, {}};
  std::string order(std::string_view line) { return run_order(target, line); }

  // What the PC could read of the model, and what the simulator keeps beside it.
  std::string snapshot() {
    std::string out = run_order(target, "show");
    // 1, 2 and 3 are the addresses of a fresh double set-up, and 12 is the one the good address
    // order gives to B.
    for (const char* address : {"1", "2", "3", "12"}) {
      for (const char* command : {"ET_", "PACOS_", "PACMS_", "PACFS_", "POLL_A", "SEL_", "PGM_",
                                  "RSW_", "RFJ_", "LFE_", "LPE_", "XFE_", "LM_"}) {
        // A silent address still adds its newline, so replies keep their places. A stray change of
        // baud rate shows up too, as replies that go missing.
        out += frame_reply(eq, std::string("<") + address + "/" + command + "\r") + "\n";
      }
    }
    // Noise, quit and the number of drifts cannot be read through frames, so they are added by
    // hand.
    out += std::to_string(noise.garble_percent()) + " " + std::to_string(noise.drop_percent()) +
           (target.quit ? " quit " : " ") + std::to_string(target.drift_direction.size());
    return out;
  }
};

// Gives nullptr for an unknown word. Do not pass an empty one: it would match the first order that
// has no alias.
const Order* find_order(std::string_view word) {
  for (const Order& o : order_table())
    if (o.word == word || o.alias == word) return &o;
  return nullptr;
}

// Every word that names an order, aliases too.
std::set<std::string> known_words() {
  std::set<std::string> known;
  for (const Order& o : order_table()) {
    known.emplace(o.word);
    // Orders without an alias hold an empty one, which would put "" in the set and break the
    // comparisons with the listed and documented words.
    if (!o.alias.empty()) known.emplace(o.alias);
  }
  return known;
}

struct OrderCase {
  const char* word;
  const char* before;  // run first, so that the good order has something to change
  const char* good;
  const char* bad;     // nullptr: the order reads no words, so none is bad
  // Must be false before the good order and true after it. The orders that only print are judged
  // by their text in said, which is empty for the first check.
  bool (*took)(const Model& m, const std::string& said);
};

const Transceiver& unit_a(const Model& m) { return m.eq.transceiver(UnitId::A); }
const Transceiver& unit_b(const Model& m) { return m.eq.transceiver(UnitId::B); }

// Expected values follow from a fresh model. UCT starts at 35, so adding 5 gives 40, and drift
// between 30 and 40 takes its first step at once, to 36. Cases for answer, unlock and clear need
// their before order, or there would be nothing to undo.
const OrderCase kCases[] = {
    {"setup", "", "setup single", "setup double",
     [](const Model& m, const std::string&) { return !m.eq.redundant(); }},
    {"address", "", "address B 12", "address B 256",
     [](const Model& m, const std::string&) { return unit_b(m).address == 12; }},
    {"line", "", "line S 4800 OD", "line S 4800 XX",
     [](const Model& m, const std::string&) {
       return m.eq.switch_unit().port.baud == 4800 && m.eq.switch_unit().port.parity == Parity::Odd;
     }},
    {"version", "", "version S SWU-880 SW_1.5", "version S SWU-880 SW_1.5 with a longer text",
     [](const Model& m, const std::string&) { return m.eq.switch_unit().software == "SWU-880 SW_1.5"; }},
    {"silent", "", "silent A", "silent C",
     [](const Model& m, const std::string&) { return unit_a(m).silent; }},
    {"answer", "silent A", "answer A", "answer",
     [](const Model& m, const std::string&) { return !unit_a(m).silent; }},
    {"lock", "", "lock B", "lock X",
     [](const Model& m, const std::string&) { return unit_b(m).locked; }},
    {"unlock", "lock B", "unlock B", "unlock",
     [](const Model& m, const std::string&) { return !unit_b(m).locked; }},
    {"fault", "", "fault A UL on", "fault A UL maybe",
     [](const Model& m, const std::string&) { return unit_a(m).faults.has_fault(kTrxUl); }},
    {"na", "", "na B DL on", "na B DL",
     [](const Model& m, const std::string&) { return unit_b(m).faults.is_na(kTrxDl); }},
    {"clear", "fault B DL on", "clear B", "clear Q",
     [](const Model& m, const std::string&) { return unit_b(m).faults.fault == 0; }},
    {"set", "", "set A UCT 41", "set A UCT",
     [](const Model& m, const std::string&) { return unit_a(m).monitor[kUct] == 41; }},
    {"preselect", "", "preselect A 2 6300.0 4000 1.5 20.5", "preselect A 4 none",
     [](const Model& m, const std::string&) {
       // Preselect 2 is index 1, and the values are kept in tenths: 6300.0 becomes 63000 and 1.5
       // becomes 15.
       const Preselect& p = unit_a(m).preselects[1];
       return p.programmed && p.ucf_tenths == 63000 && p.dcf_tenths == 40000 &&
              p.uca_tenths == 15 && p.dca_tenths == 205;
     }},
    {"add", "", "add A UCT 5", "add A UCT five",
     [](const Model& m, const std::string&) { return unit_a(m).monitor[kUct] == 40; }},
    {"drift", "", "drift A UCT 30 40", "drift A UCT 40 30",
     [](const Model& m, const std::string&) { return unit_a(m).monitor[kUct] == 36; }},
    {"garble", "", "garble 10", "garble 101",
     [](const Model& m, const std::string&) { return m.noise.garble_percent() == 10; }},
    {"drop", "", "drop 5", "drop -1",
     [](const Model& m, const std::string&) { return m.noise.drop_percent() == 5; }},
    {"show", "", "show", nullptr,
     [](const Model&, const std::string& said) { return said.rfind("S: address 1, 9600 EV", 0) == 0; }},
    {"help", "", "help", nullptr,
     [](const Model&, const std::string& said) { return said == order_help(); }},
    {"quit", "", "quit", nullptr, [](const Model& m, const std::string&) { return m.target.quit; }},
    {"exit", "", "exit", nullptr, [](const Model& m, const std::string&) { return m.target.quit; }},
};

// Goes both ways: each case must name an order of the table, and the closing loop demands a case
// for each word and alias there. Good and bad orders run on separate models, so one cannot colour
// the other.
TEST(OrderTable, EveryOrderTakesItsGoodArgumentAndRefusesItsBadOneWithItsUsage) {
  std::set<std::string_view> tried;
  for (const OrderCase& c : kCases) {
    SCOPED_TRACE(c.good);
    const Order* row = find_order(c.word);
    // ASSERT, since row is dereferenced further down.
    ASSERT_NE(row, nullptr) << c.word << " is not in the table";
    tried.insert(c.word);
    {
      Model m;
      if (*c.before) {
        ASSERT_EQ(m.order(c.before), "");
      }
      EXPECT_FALSE(c.took(m, "")) << "the good order would change nothing";
      const std::string said = m.order(c.good);
      // rfind(text, 0) looks only at position 0, so this is a "starts with" test. Plain equality
      // with "" would not do, because show and help answer with text.
      EXPECT_NE(said.rfind("error:", 0), 0u) << said;
      EXPECT_TRUE(c.took(m, said)) << said;
    }
    if (c.bad) {
      Model m;
      if (*c.before) {
        ASSERT_EQ(m.order(c.before), "");
      }
      // Taken after the before order, so any difference at the end comes from the refused order,
      // including one that was applied halfway.
      const std::string before = m.snapshot();
      const std::string said = m.order(c.bad);
      // Only the start is fixed; an order may add more after its usage.
      EXPECT_EQ(said.rfind("error: " + order_usage(*row), 0), 0u) << c.bad << ": " << said;
      EXPECT_EQ(m.snapshot(), before) << c.bad;
    } else {
      // Only an order whose form reads no words has no bad argument.
      EXPECT_EQ(row->form.min_words, 0u) << c.word;
      // With no minimum and no maximum, no number of words can be wrong, which is why the case has
      // no bad order.
      EXPECT_EQ(row->form.max_words, OrderForm::kAny) << c.word;
    }
  }
  for (const Order& o : order_table()) {
    EXPECT_TRUE(tried.count(o.word)) << "no case for " << o.word;
    if (!o.alias.empty()) {
      EXPECT_TRUE(tried.count(o.alias)) << "no case for " << o.alias;
    }
  }
}

// The whole message is compared here, not just its start. A unit can be wrong by not existing (C),
// by being written out (SWITCHES), or by being absent from the single set-up (B and S there).
TEST(OrderTable, AUnitOrderWithoutAUnitOfTheSetUpNamesTheUnits) {
  const struct {
    bool single;
    const char* order;
    const char* word;
    const char* after_usage;
  } cases[] = {
      {false, "fault C UL on", "fault", " (units: S, A, B; single set-up: A)"},
      {false, "address SWITCHES 4", "address", " (units: S, A, B; single set-up: A)"},
      {true, "set B UCT 40", "set", " (units: S, A, B; single set-up: A)"},
      {true, "lock S", "lock", " (units: S, A, B; single set-up: A)"},
      {false, "version", "version", ""},  // no unit at all: the usage alone
  };
  for (const auto& c : cases) {
    Model m;
    if (c.single) {
      // Comes before the snapshot, so that the change of set-up is part of the starting state.
      ASSERT_EQ(m.order("setup single"), "");
    }
    const std::string before = m.snapshot();
    // find_order is dereferenced unchecked, so each word in the cases must be in the table.
    EXPECT_EQ(m.order(c.order), "error: " + order_usage(*find_order(c.word)) + c.after_usage);
    EXPECT_EQ(m.snapshot(), before) << c.order;
  }
}

TEST(OrderTable, AnUnknownOrderIsRefusedWithTheKnownOnesListed) {
  for (const char* bad : {"frobnicate", "frobnicate A UL on", "bogus order"}) {
    Model m;
    const std::string before = m.snapshot();
    const std::string said = m.order(bad);
    // Only the first word is quoted back: "bogus order" gives "bogus". Without a blank, find
    // returns npos and substr keeps the whole text.
    const std::string written(std::string_view(bad).substr(0, std::string_view(bad).find(' ')));
    const std::string head = "error: unknown order " + written + "; the orders are ";
    ASSERT_EQ(said.rfind(head, 0), 0u) << said;
    std::set<std::string> listed;
    std::stringstream list(said.substr(head.size()));
    // Splitting at commas leaves a blank in front of later words. The comparison yields 1 or 0,
    // which substr uses as its start, so " add" becomes "add" and the first word stays whole.
    for (std::string word; std::getline(list, word, ',');) listed.insert(word.substr(word[0] == ' '));
    // Comparing sets catches both a missing and an extra word, whatever their order.
    EXPECT_EQ(listed, known_words()) << said;
    EXPECT_EQ(m.snapshot(), before) << bad;
  }
}

TEST(OrderTable, HelpShowsEveryOrdersUsage) {
  // The search text starts with a newline and two blanks, so a usage counts only where it begins a
  // line of its own.
  const std::string help = order_help();
  for (const Order& o : order_table())
    EXPECT_NE(help.find("\n  " + order_usage(o)), std::string::npos) << o.word;
}

// The orders table of docs/simulator.md names the same orders as the table, aliases too.
TEST(OrderTable, TheSimulatorsDocumentationNamesEveryOrder) {
  std::ifstream in(ZELTRA_SIM_DOC);
  // An unopened file would otherwise look like a document that lists no orders.
  ASSERT_TRUE(in) << ZELTRA_SIM_DOC;
  std::set<std::string> documented;
  bool in_orders = false;
  for (std::string line; std::getline(in, line);) {
    // Each second-level heading switches the flag on or off. A "### " line does not match, so
    // subsections of Orders still count.
    if (line.rfind("## ", 0) == 0) in_orders = line == "## Orders";
    // Wants a backtick right after the bar, which passes over the table's header and its separator
    // row.
    if (!in_orders || line.rfind("| `", 0) != 0) continue;
    // Each `...` of the first column starts with an order's word.
    const std::string first = line.substr(0, line.find(" | ", 1));
    // Walks the backticks in pairs: "| `quit`, `exit`" yields quit, then exit. Column one was cut
    // off before this, so quoted text in later columns is not taken for an order.
    for (std::size_t at = first.find('`'); at != std::string::npos;) {
      const std::size_t end = first.find('`', at + 1);
      if (end == std::string::npos) break;
      const std::string quoted = first.substr(at + 1, end - at - 1);
      // Keeps the word before the first blank, so a quoted form with arguments counts by its
      // order's name alone.
      documented.insert(quoted.substr(0, quoted.find(' ')));
      at = first.find('`', end + 1);
    }
  }
  EXPECT_EQ(documented, known_words());
}

}  // namespace
}  // namespace zeltra::sim
