// How the bytes of the line become log records, and how a record is written as text.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/traffic_lines.h"
#include "platform/traffic_text.h"

namespace zeltra {
namespace {

// A script of the line: "T:..." a frame written, "R:..." bytes received one by one,
// "E:..." an event, "." the end. Each step advances the clock by 10 ms.
std::vector<std::string> records_of(const std::vector<std::string>& script) {
  // Declared before the splitter, whose callback writes into it. Each record becomes a string such
  // as "tx@10 <1/A_" with its raw bytes, so that whole lists can be compared.
  std::vector<std::string> out;
  TrafficLines lines([&](TrafficRecord&& r) {
    out.push_back(std::string(traffic_word(r.kind)) + "@" + std::to_string(r.unix_ms) + " " +
                  r.bytes);
  });
  int64_t t = 0;
  for (const std::string& step : script) {
    // The clock moves before the step is carried out, so the first step happens at 10 ms and the
    // third at 30.
    t += 10;
    // The end step "." has no colon or body, hence the length check before substr.
    const std::string body = step.size() > 2 ? step.substr(2) : "";
    if (step[0] == 'T') lines.sent(t, body);
    if (step[0] == 'E') lines.event(t, body);
    if (step[0] == '.') lines.end();
    if (step[0] == 'R') {
      for (char c : body) lines.received(t, static_cast<uint8_t>(c));
    }
  }
  return out;
}

TEST(TrafficLines, CutsTheLineIntoFramesRepliesAndWhatCameBetween) {
  // A record bears the time of its last byte, not of its first or of the cut. In the first case
  // the reply begins at 20 and closes with ']' at 30, so it is rx@30; a part received at 20 and
  // cut by a frame at 30 stays rx-part@20. Stray bytes wait until a '>', a frame, an event or the
  // end cuts them off.
  struct Case {
    const char* what;
    std::vector<std::string> script;
    std::vector<std::string> records;
  } cases[] = {
      {"a poll and its reply, the reply in pieces",
       {"T:<1/ET_\r", "R:>1/ET", "R:_X\r]"},
       {"tx@10 <1/ET_\r", "rx@30 >1/ET_X\r]"}},
      {"noise before a reply, and after it until the next frame",
       {"T:<1/A_\r", "R:\x7f\x01>1/A_1\r]", "R:zz", "T:<2/B_\r"},
       {"tx@10 <1/A_\r", "rx-stray@20 \x7f\x01", "rx@20 >1/A_1\r]", "rx-stray@30 zz",
        "tx@40 <2/B_\r"}},
      {"a reply cut short by the next frame, and one by the end",
       {"T:<1/A_\r", "R:>1/A_", "T:<1/B_\r", "R:>1/B", "."},
       {"tx@10 <1/A_\r", "rx-part@20 >1/A_", "tx@30 <1/B_\r", "rx-part@40 >1/B"}},
      {"a '>' inside a reply does not start another",
       {"R:>1/A_>2\r]"},
       {"rx@10 >1/A_>2\r]"}},
      {"a ']' outside a reply is a stray byte",
       {"R:]", "T:<1/A_\r"},
       {"rx-stray@10 ]", "tx@20 <1/A_\r"}},
      {"an event ends what came before it",
       {"R:>1/A", "E:line 4800 7O2", "R:x", "."},
       {"rx-part@10 >1/A", "--@20 line 4800 7O2", "rx-stray@30 x"}},
      {"nothing received: no record at the end",
       {"T:<1/A_\r", "."},
       {"tx@10 <1/A_\r"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(records_of(c.script), c.records) << c.what;
  }
}

TEST(TrafficLines, NoRecordIsLongerThanItsBound) {
  // More than twice the bound, so the noise must be cut at least twice, both as stray bytes and,
  // after the '>', inside a reply that never closes.
  const std::string noise(TrafficLines::kMaxBytes * 2 + 5, 'n');
  const std::string frame(TrafficLines::kMaxBytes + 1, 'f');
  std::vector<TrafficRecord> got;
  TrafficLines lines([&](TrafficRecord&& r) { got.push_back(std::move(r)); });
  for (char c : noise) lines.received(1, static_cast<uint8_t>(c));
  lines.received(1, '>');
  for (char c : noise) lines.received(1, static_cast<uint8_t>(c));
  // The frame is one byte over the bound and must be split as well. Sending it also pushes out the
  // received bytes still held, so no call to end() is needed before counting.
  lines.sent(2, frame);
  std::string all_rx, all_tx;
  for (const TrafficRecord& r : got) {
    EXPECT_LE(r.bytes.size(), TrafficLines::kMaxBytes);
    (r.kind == TrafficKind::Sent ? all_tx : all_rx) += r.bytes;
  }
  // Nothing is lost by the cutting.
  EXPECT_EQ(all_rx, noise + ">" + noise);
  EXPECT_EQ(all_tx, frame);
}

TEST(TrafficText, EscapesWhatIsNotPrintable) {
  EXPECT_EQ(escaped(std::string("<1/ET_\r", 7)), "<1/ET_\\r");
  // The length is given because the text contains a zero byte, at which a plain literal would
  // stop. Carriage return has a short form and the backslash is doubled, while a newline becomes
  // \x0A.
  EXPECT_EQ(escaped(std::string("a\\b\n\0\x7f\xff ~", 9)), "a\\\\b\\x0A\\x00\\x7F\\xFF ~");
}

// "2026-12-24 10:15:02.007": digits where digits go, the separators between.
bool is_stamp(const std::string& s) {
  const std::string shape = "dddd-dd-dd dd:dd:dd.ddd";
  if (s.size() != shape.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A 'd' in the shape asks for a digit and other characters must match exactly. The cast is
    // needed because isdigit is undefined for negative values.
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(s[i])) : s[i] != shape[i])
      return false;
  }
  return true;
}

TEST(TrafficText, LineHasTheLocalTimeToTheMillisecond) {
  // 2026-12-24 10:15:02 and 7 ms, whatever the zone: the fields and the milliseconds.
  const int64_t ms = 1'798'107'302'007;
  // The date and time depend on the zone, so only their shape is checked; the milliseconds are the
  // remainder by 1000, here 7.
  const std::string line = traffic_line(ms, "rx", ">1/ET_\r]");
  EXPECT_TRUE(is_stamp(line.substr(0, 23))) << line;
  // The stamp has 23 characters and its dot is at index 19. The '\r' of the record is escaped, so
  // the only line break is the one that ends the line.
  EXPECT_EQ(line.substr(19), ".007 rx >1/ET_\\r]\n");
  // Adding 993 to 7 completes the second, so the milliseconds must roll over to 000 and not show
  // 1000.
  EXPECT_EQ(traffic_line(ms + 993, "tx", "").substr(19, 5), ".000 ");
}

}  // namespace
}  // namespace zeltra
