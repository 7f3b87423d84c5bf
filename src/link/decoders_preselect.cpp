// A transceiver's pre-select listing (SEL_) and its report of programmed pre-selects (PGM_).
#include <array>
#include <optional>
#include <string_view>

#include "link/conversions.h"
#include "link/decode_support.h"
#include "link/decoders.h"
#include "state/fields.h"

namespace zeltra {

namespace {

constexpr auto npos = std::string_view::npos;

Unit transceiver(Program& p) { return p.core.polled_unit == Unit::A ? Unit::A : Unit::B; }

// The pre-select listing's three blocks, each starting at its " k" marker. A block whose
// marker the reply lacks is missing; the earlier block then runs on to the next one present.
std::array<std::optional<std::string_view>, 3> listing_blocks(std::string_view reply) {
  const std::size_t two = reply.find(" 2");
  const std::size_t three = reply.find(" 3", two == npos ? 0 : two + 2);
  const std::size_t starts[3] = {0, two, three};
  std::array<std::optional<std::string_view>, 3> blocks{};
  for (std::size_t k = 0; k < 3; ++k) {
    if (starts[k] == npos) continue;
    std::size_t end = reply.size();
    for (std::size_t next = k + 1; next < 3; ++next)
      if (starts[next] != npos) {
        end = starts[next];
        break;
      }
    blocks[k] = reply.substr(starts[k], end - starts[k]);
  }
  return blocks;
}

// Finds `marker` at or after `from` in the block; the value starts `skip` characters after it
// and ends before the next CR or at the block's end. The scan never leaves the block.
struct Scan {
  std::size_t start = npos;  // where the value starts (the next scan starts here)
  std::string_view value;
};
Scan scan_value(std::string_view block, std::size_t from, char marker, std::size_t skip) {
  const std::size_t at = from < block.size() ? block.find(marker, from) : npos;
  if (at == npos || at + 1 + skip > block.size()) return {};
  const std::size_t start = at + 1 + skip;
  const std::size_t cr = block.find('\r', start);
  return {start, block.substr(start, (cr == npos ? block.size() : cr) - start)};
}

void blank_preselect(Program& p, Unit unit, int k) {
  const int first = 6 * k + 1;
  if (std::string_view(preselect_field(p, unit, first).value) == "      ") {
    for (int e = first; e < first + 5; ++e) preselect_field(p, unit, e).shown = 1;
    return;
  }
  static constexpr const char* kBlanks[5] = {"      ", "      ", "   ", "  ", "  "};
  for (int i = 0; i < 5; ++i) {
    FieldDesc& f = preselect_field(p, unit, first + i);
    set_field_text(f, kBlanks[i]);
    f.shown = 0;
  }
}

void take_attenuation(FieldDesc& f, std::string_view text) {
  update_field(f, text);
  // A one-character attenuation ("0") is stored with a trailing blank: it then differs from
  // the next identical reply, so it is redrawn at every listing.
  if (f.shown == 0 && std::string_view(f.value).size() == 1) {
    const char padded[3] = {f.value[0], ' ', '\0'};
    set_field_text(f, padded);
  }
}

void take_preselect(Program& p, Unit unit, int k, std::string_view block) {
  if (block.find("None") != npos) {
    blank_preselect(p, unit, k);
    return;
  }
  struct Value {
    char marker;
    std::size_t skip;
    int entry;
    bool attenuation;
  };
  static constexpr Value kValues[4] = {
      {'F', 1, 1, false}, {'F', 1, 2, false}, {'C', 2, 4, true}, {'C', 2, 5, true}};
  std::size_t from = 0;
  for (const Value& v : kValues) {
    const Scan s = scan_value(block, from, v.marker, v.skip);
    if (s.start == npos) return;  // a missing marker leaves the rest of the block as it was
    FieldDesc& f = preselect_field(p, unit, 6 * k + v.entry);
    if (v.attenuation) {
      take_attenuation(f, s.value);
    } else {
      update_field(f, s.value);
    }
    from = s.start;
  }
}

}  // namespace

void decode_preselects(Program& p) {
  const std::string_view reply = decode::copy(p);
  if (decode::is_error(reply)) return;
  const Unit unit = transceiver(p);
  const auto blocks = listing_blocks(reply);
  for (int k = 0; k < 3; ++k)
    if (blocks[k]) take_preselect(p, unit, k, *blocks[k]);
}

void decode_programmed(Program& p) {
  const std::string_view reply = decode::copy(p);
  if (decode::is_error(reply)) return;
  // Cut in the value, after the echo: an echoed address holding a 2 or a 3 must not move the
  // cut. Piece 1 ends where piece 2 (or, lacking it, piece 3) begins.
  const std::string_view v = reply_value_of(reply);
  const std::size_t two = v.find('2');
  const std::size_t three = v.find('3', two == npos ? 0 : two + 1);
  const std::size_t first_end = two != npos ? two : three != npos ? three : v.size();
  const std::string_view pieces[3] = {
      v.substr(0, first_end),
      two == npos ? std::string_view{} : v.substr(two, (three == npos ? v.size() : three) - two),
      three == npos ? std::string_view{} : v.substr(three),
  };
  std::array<uint8_t, 3>& flags = p.link.preselect_programmed[transceiver(p)];
  for (int k = 0; k < 3; ++k) {
    // A pre-select the report does not mention keeps what was known of it.
    if (pieces[k].empty()) continue;
    flags[k] = pieces[k].find('N') == npos ? 1 : 0;
  }
}

}  // namespace zeltra
