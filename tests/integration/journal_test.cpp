// Events in the system journal: the program on the virtual platform with ZELTRA_SYSLOG on,
// its messages sent by syslog(3) itself to the test's own /dev/log (support/dev_log.h) and
// read field by field; and a log socket that is gone, or full and never read, never holds
// the program up.
#include <gtest/gtest.h>
#include <syslog.h>


#include "core/metrics_text.h"
#include "core/outside.h"
#include "platform/event_journal.h"
#include "platform/keys.h"
#include "program_fixture.h"
#include "state/outside_events.h"
#include "support/dev_log.h"
#include "virtual/virtual_serial.h"

namespace zeltra::integration {
namespace {

// One datagram as syslog(3) sends it: "<PRI>Mmm dd hh:mm:ss zeltra[PID]: text".
struct Received {
  int facility = -1;
  int severity = -1;
  std::string tag;
  std::string text;
};

Received parse(const std::string& d) {
  Received r;
  const auto close = d.find('>');
  // "<PRI>" then the 15 characters of "Mmm dd hh:mm:ss" and a blank.
  if (d.empty() || d[0] != '<' || close == std::string::npos || d.size() < close + 17) return r;
  if (d[close + 4] != ' ' || d[close + 7] != ' ' || d[close + 10] != ':' || d[close + 16] != ' ')
    return r;
  const auto bracket = d.find('[', close + 17);
  const auto end = d.find("]: ", close + 17);
  if (bracket == std::string::npos || end == std::string::npos || end < bracket) return r;
  const int pri = std::stoi(d.substr(1, close - 1));
  r.facility = pri & ~7;
  r.severity = pri & 7;
  r.tag = d.substr(close + 17, bracket - close - 17);
  r.text = d.substr(end + 3);
  return r;
}

class Journal : public ProgramOnTheLine {
 protected:
  void key(int scan, int64_t seconds) {
    vp.key_at(vp.elapsed_us() + kSecond / 10, scan);
    run_for(seconds * kSecond);
  }
  void type(std::string_view chars, int64_t seconds) {
    vp.type_at(vp.elapsed_us() + kSecond / 10, chars);
    run_for(seconds * kSecond);
  }
  // Runs `body` with the journal on, its syslog(3) sending to the test; the messages it
  // got, parsed.
  std::vector<Received> journal_of(const std::function<void()>& body, const char* facility = "local0") {
    test::DevLog log;
    if (!log.ok()) {
      ADD_FAILURE() << "no socket";
      return {};
    }
    const int status = log.run([&] {
      if (!start_outside(p, {"", true, facility})) return 2;
      body();
      p.outside.journal->flush();
      p.outside.journal.reset();
      return ::testing::Test::HasFailure() ? 1 : 0;
    });
    if (status == test::kNoNamespace) {
      skipped_ = true;
      return {};
    }
    EXPECT_EQ(status, 0) << "the run in the child failed";
    std::vector<Received> out;
    for (const std::string& m : log.messages) {
      out.push_back(parse(m));
      EXPECT_EQ(out.back().tag, "zeltra") << m;
    }
    return out;
  }
  bool skipped_ = false;
};

// The texts of the messages, in order, with their priority.
std::vector<std::string> texts(const std::vector<Received>& got) {
  std::vector<std::string> out;
  for (const Received& r : got) out.push_back(std::to_string(r.severity) + " " + r.text);
  return out;
}

std::string at(int severity, const std::string& text) { return std::to_string(severity) + " " + text; }

TEST_F(Journal, AFaultsLifeASilentUnitAndTheLostPortEachGiveTheirMessages) {
  const auto got = journal_of(
      [&] {
        start(true);
        run_for(30 * kSecond);
        equipment().transceiver(sim::UnitId::A).faults.set_fault(5, true);  // HPA
        run_for(30 * kSecond);
        equipment().transceiver(sim::UnitId::A).faults.set_fault(5, false);
        run_for(30 * kSecond);
        key(keys::kF6, 3);
        equipment().transceiver(sim::UnitId::B).silent = true;
        run_for(30 * kSecond);
        equipment().transceiver(sim::UnitId::B).silent = false;
        run_for(30 * kSecond);
        vp.virtual_serial().unplug(true);
        run_for(2 * kSecond);
        vp.virtual_serial().unplug(false);
        run_for(30 * kSecond);
      },
      "local3");
  if (skipped_) GTEST_SKIP() << "no mount namespace for a /dev/log of the test's own";
  for (const Received& r : got) EXPECT_EQ(r.facility, LOG_LOCAL3) << r.text;
  const std::vector<std::string> expected = {
      at(LOG_NOTICE, R"(unit-answering unit=SWU id="SWU-880 SW_1.4" port=COM1)"),
      at(LOG_NOTICE, R"(unit-answering unit="Unit A" id="TRX-4400 SW_2.0" port=COM1)"),
      at(LOG_NOTICE, R"(unit-answering unit="Unit B" id="TRX-4400 SW_2.0" port=COM1)"),
      at(LOG_WARNING, R"(fault unit="Unit A" code=HPA text="HPA:  High Power Amplifier fault" port=COM1)"),
      at(LOG_NOTICE, R"(fault-cleared unit="Unit A" code=HPA flag=OK* port=COM1)"),
      at(LOG_NOTICE, R"(unit-silent unit="Unit B" port=COM1)"),
      at(LOG_NOTICE, R"(unit-answering unit="Unit B" id="TRX-4400 SW_2.0" port=COM1)"),
      at(LOG_ERR, "port-lost port=COM1"),
      at(LOG_NOTICE, "port-reopened port=COM1"),
  };
  const auto t = texts(got);
  // After the lost port every unit went silent and came back: those follow.
  ASSERT_GE(t.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(t.begin(), t.begin() + static_cast<long>(expected.size())), expected);
  for (std::size_t i = expected.size(); i < t.size(); ++i)
    EXPECT_TRUE(t[i].find("unit-silent") != std::string::npos ||
                t[i].find("unit-answering") != std::string::npos) << t[i];
}

TEST_F(Journal, SettingsWithTheirOutcomeAndAnAcquisition) {
  const auto got = journal_of([&] {
    start(true);
    run_for(20 * kSecond);
    auto& unit_a = equipment().transceiver(sim::UnitId::A);
    key(keys::kHome, 1);
    type("\t6200.0\r", 6);  // UCF of Unit A: OK
    unit_a.locked = true;
    p.link.unit_locked[Unit::A] = 1;
    type("6300.0\r", 6);  // LOCK
    unit_a.locked = false;
    p.link.unit_locked[Unit::A] = 0;
    type("9999.0\r", 6);  // out of range: ERR
    unit_a.silent = true;
    type("6100.0\r", 6);  // NO ANSWER
    unit_a.silent = false;
    run_for(20 * kSecond);
    // Unit A found again through the switch unit.
    key(keys::kF3, 15);
    key(keys::kHome, 1);
    type("\t", 1);
    for (int i = 0; i < 3; ++i) key(keys::kDown, 1);  // "Acquire Comm? = "
    type(" \r", 10);
  });
  if (skipped_) GTEST_SKIP() << "no mount namespace for a /dev/log of the test's own";
  std::vector<std::string> t;
  for (const std::string& s : texts(got))
    if (s.find("unit-") == std::string::npos) t.push_back(s);
  const std::vector<std::string> expected = {
      at(LOG_NOTICE, R"(setting unit="Unit A" field=UCF old=6175.0 new=6200.0 outcome=OK port=COM1)"),
      at(LOG_NOTICE, R"(setting unit="Unit A" field=UCF old=6200.0 new=6300.0 outcome=LOCK port=COM1)"),
      at(LOG_NOTICE, R"(setting unit="Unit A" field=UCF old=6200.0 new=9999.0 outcome=ERR port=COM1)"),
      at(LOG_NOTICE, R"(setting unit="Unit A" field=UCF old=6200.0 new=6100.0 outcome="NO ANSWER" port=COM1)"),
      at(LOG_NOTICE, R"(acquisition unit="Unit A" outcome=started port=COM1)"),
      at(LOG_NOTICE, R"(acquisition unit="Unit A" outcome=found address=2 baud=9600 parity=EV port=COM1)"),
  };
  EXPECT_EQ(t, expected);
}

// A socket that nobody reads: posting never waits, what does not fit is dropped and counted,
// and the count is in the metrics. Then a /dev/log that is not there at all.
TEST_F(Journal, AFullSocketAndAMissingOneNeverHoldTheProgramUp) {
  constexpr int kPosted = 2000;
  test::DevLog log;
  ASSERT_TRUE(log.ok());
  const int status = log.run(
      [&] {
        EventJournal small(LOG_LOCAL0, 64);
        for (int i = 0; i < kPosted; ++i) small.post(LOG_NOTICE, "message " + std::to_string(i));
        const uint64_t dropped = small.dropped();
        if (dropped == 0 || dropped >= kPosted) return 3;
        p.outside.journal = std::make_unique<EventJournal>(LOG_LOCAL0);
        for (int i = 0; i < 1000; ++i) journal(p, LOG_NOTICE, "m");
        const std::string metrics = metrics_text(p);
        const std::string line = "zeltra_journal_messages_dropped_total{port=\"COM1\"} " +
                                 std::to_string(p.outside.journal->dropped()) + "\n";
        if (p.outside.journal->dropped() == 0 || metrics.find(line) == std::string::npos) return 4;
        return 0;  // the writers stuck on the socket are left behind at the exit
      },
      false);
  if (status == test::kNoNamespace) GTEST_SKIP() << "no mount namespace";
  EXPECT_EQ(status, 0);
  // What the socket held when the child ended: some, never more than was kept.
  EXPECT_GT(log.messages.size(), 0u);
  EXPECT_LT(log.messages.size(), static_cast<std::size_t>(kPosted));

  test::DevLog none;
  const int gone = none.run(
      [] {
        EventJournal unheard(LOG_LOCAL0);
        for (int i = 0; i < 100; ++i) unheard.post(LOG_WARNING, "nobody hears this");
        unheard.flush();
        return unheard.dropped() == 0 ? 0 : 5;
      },
      true, false);
  EXPECT_EQ(gone, 0);
  EXPECT_TRUE(none.messages.empty());
}

TEST(JournalSettings, FacilitiesByNameAndAnUnknownOneRefused) {
  EXPECT_EQ(syslog_facility_named("local0"), LOG_LOCAL0);
  EXPECT_EQ(syslog_facility_named("local7"), LOG_LOCAL7);
  EXPECT_EQ(syslog_facility_named("daemon"), LOG_DAEMON);
  EXPECT_EQ(syslog_facility_named("LOCAL0"), -1);
  EXPECT_EQ(syslog_facility_named("kern"), -1);
  VirtualPlatform vp;
  Program p(vp);
  EXPECT_FALSE(start_outside(p, {"", true, "local9"}));
  EXPECT_EQ(p.outside.journal, nullptr);
}

TEST(JournalFields, QuotedWhereABlankQuoteOrEqualsWouldSplitThem) {
  EXPECT_EQ(journal_field("code", "HPA"), "code=HPA");
  EXPECT_EQ(journal_field("unit", "Unit A"), "unit=\"Unit A\"");
  EXPECT_EQ(journal_field("id", "a\"b=c"), "id=\"a\\\"b=c\"");
  EXPECT_EQ(journal_field("id", "x\ry\x01"), "id=x\\ry\\x01");
  EXPECT_EQ(journal_field("old", ""), "old=\"\"");
}

}  // namespace
}  // namespace zeltra::integration
