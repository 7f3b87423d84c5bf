/*
 * Converts between the numbers the simulator holds and the text or codes that stand for them: hex
 * fields, decimals held as scaled integers, baud rates, parity and a major software version. No
 * state is kept, so calls may come in any order. Text that cannot be read as a number, rate or
 * parity gives an empty optional, and an unlisted rate gives nullptr or -1, so callers must test
 * before use.
 */
#include "sim/formats.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace zeltra::sim {

namespace {
// The position is the baud code, so the order is fixed. The text table below is read with the same
// index and must stay in step.
constexpr std::array<long, 7> kBaudByCode{9600, 4800, 2400, 1200, 600, 300, 19200};
constexpr std::array<const char*, 7> kBaudTextByCode{"9600", "4800", "2400", "1200",
                                                     "600",  "300",  "19200"};
}  // namespace

std::string hex2(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X", std::clamp(n, 0, 255));
  return buf;
}

std::string hex4(long n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04lX", std::clamp(n, 0L, 65535L));
  return buf;
}

std::string tenths_text(long tenths) {
  // The sign is set aside because division drops it for small values: -5 / 10 is 0, yet the text
  // must be "-0.5".
  const bool negative = tenths < 0;
  const long a = negative ? -tenths : tenths;
  // Appended piece by piece: g++ 12 at -O3 takes "-" + std::string for an overlapping copy.
  std::string text = std::to_string(a / 10);
  if (negative) text.insert(text.begin(), '-');
  text.push_back('.');
  text.push_back(static_cast<char>('0' + a % 10));
  return text;
}

std::string listing_atten_text(int tenths) { return tenths == 0 ? "0" : tenths_text(tenths); }

int monitor_code(long tenths, int k, int max) {
  if (tenths <= 0) return 0;
  // Division rounded up; k must be positive. For 10 tenths and k = 30 this gives 1029 / 30 = 34:
  // 34 * 30 / 100 is 10, while 33 would give only 9.
  const long n = (100 * tenths + k - 1) / k;
  return static_cast<int>(std::min<long>(n, max));
}

std::optional<long> parse_fixed(std::string_view text, int decimals) {
  if (text.empty() || text.size() > 12) return std::nullopt;
  long whole = 0;
  std::size_t i = 0;
  int digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
    whole = whole * 10 + (text[i] - '0');
  long frac = 0;
  int frac_digits = 0;
  bool round_up = false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
      if (frac_digits < decimals) {
        frac = frac * 10 + (text[i] - '0');
        ++frac_digits;
      } else if (frac_digits == decimals) {
        // With one decimal, "12.55" has frac 5 and then drops a 5, so the result is 120 + 5 + 1 =
        // 126.
        round_up = text[i] >= '5';
        ++frac_digits;  // only the first dropped digit decides
      }
    }
  }
  // Leftover characters, a sign or a lone "." are refused; "5." and ".5" pass, as one digit is
  // enough.
  if (i != text.size() || digits == 0 || digits > 10) return std::nullopt;
  // Short fractions are padded: "12.5" at two decimals turns 5 into 50, giving 1250.
  for (int d = std::min(frac_digits, decimals); d < decimals; ++d) frac *= 10;
  long scale = 1;
  for (int d = 0; d < decimals; ++d) scale *= 10;
  return whole * scale + frac + (round_up ? 1 : 0);
}

const char* baud_text(long baud) {
  for (std::size_t c = 0; c < kBaudByCode.size(); ++c)
    if (kBaudByCode[c] == baud) return kBaudTextByCode[c];
  return nullptr;
}

int baud_code(long baud) {
  for (std::size_t c = 0; c < kBaudByCode.size(); ++c)
    if (kBaudByCode[c] == baud) return static_cast<int>(c);
  return -1;
}

std::optional<long> parse_baud(std::string_view text) {
  for (std::size_t c = 0; c < kBaudByCode.size(); ++c)
    if (text == kBaudTextByCode[c]) return kBaudByCode[c];
  return std::nullopt;
}

const char* parity_text(Parity p) {
  switch (p) {
    case Parity::Even: return "EV";
    case Parity::Odd: return "OD";
    case Parity::None: return "NO";
  }
  return "EV";
}

int parity_code(Parity p) { return p == Parity::Even ? 0 : p == Parity::Odd ? 1 : 2; }

std::optional<Parity> parse_parity(std::string_view text) {
  if (text == "EV") return Parity::Even;
  if (text == "OD") return Parity::Odd;
  if (text == "NO") return Parity::None;
  return std::nullopt;
}

int software_major(std::string_view software) {
  const auto at = software.find("SW_");
  if (at == std::string_view::npos) return 1;
  int major = 0;
  std::size_t i = at + 3;
  if (i >= software.size() || software[i] < '0' || software[i] > '9') return 1;
  // The cap ends the loop once four significant digits are in, so a long run of digits cannot
  // overflow major.
  for (; i < software.size() && software[i] >= '0' && software[i] <= '9' && major < 1000; ++i)
    major = major * 10 + (software[i] - '0');
  return major;
}

}  // namespace zeltra::sim
