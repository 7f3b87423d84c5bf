/*
 * Translates terminal bytes and SDL events into one list of key codes. Terminal bytes collect in a
 * buffer that parse() works through, handing escape sequences to parse_escape() and bytes above
 * 0x7F to decode_utf8(); an incomplete tail stays there until more bytes come or expire() forces a
 * decision. The caller therefore has to call expire() at the deadline, or a lone Esc waits for the
 * next byte. For SDL, one function takes key presses and another text, and the bool returned for
 * the press keeps one keystroke from counting twice.
 */
#include "adapters/key_translate.h"

#include <cstdint>

#include "platform/font.h"
#include "platform/keys.h"
#include "SDL_keycode.h"

namespace zeltra {

namespace {

constexpr uint8_t kEscByte = 0x1B;
// Longest control sequence we wait for; anything longer is not a key we know.
constexpr std::size_t kMaxSequence = 32;

// Function keys, arrows and Alt combinations go out as two codes, the prefix first, so a reader
// has to take both to stay in step.
void extended(std::vector<int>& out, int scan) {
  out.push_back(keys::kExtended);
  out.push_back(scan);
}

void unknown(std::vector<int>& out) { extended(out, keys::kUnknown); }

// Decodes one UTF-8 character at s[i]. Returns the bytes it takes, 0 when it is cut off at
// the end of `s`, -1 when the byte at i starts no valid character.
int decode_utf8(std::string_view s, std::size_t i, char32_t& cp) {
  // C0 and C1 are refused as leads because they could only start overlong forms, and F5 upwards
  // because it would pass U+10FFFF. For C3 A9 the lead leaves 3, and the loop makes (3 << 6) |
  // 0x29 = 0xE9.
  const auto lead = static_cast<uint8_t>(s[i]);
  int len = 0;
  char32_t min = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2, cp = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3, cp = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    return -1;
  }
  for (int k = 1; k < len; ++k) {
    if (i + k >= s.size()) return 0;
    const auto b = static_cast<uint8_t>(s[i + k]);
    if ((b & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past the Unicode range show only once all bytes are in:
  // E0 80 80 decodes to 0, below the minimum of 0x800.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  return len;
}

void character_above_127(char32_t cp, std::vector<int>& out) {
  // The -1 for "no code" fails the test below too, so such a character vanishes.
  const int code = unicode_to_cp437(cp);
  if (code >= 0x80) out.push_back(code);
}

int alt_letter_scan(char c) {
  // Setting bit 0x20 folds capitals onto small letters, so Alt+Shift+B counts as Alt+B.
  switch (c | 0x20) {
    case 'b': return keys::kAltB;
    case 'p': return keys::kAltP;
    case 'k': return keys::kAltK;
    case 's': return keys::kAltS;
    case 'c': return keys::kAltC;
    case 'x': return keys::kAltX;
    default: return keys::kUnknown;
  }
}

// The key of a CSI sequence: `params` between "ESC [" and the final byte.
int csi_scan(std::string_view params, char final_byte) {
  for (char c : params) {
    if (!((c >= '0' && c <= '9') || c == ';')) return keys::kUnknown;  // private or intermediate
  }
  int first = 0;
  // Only the first parameter picks the key, and a modifier after it is ignored: "15;5" gives 15,
  // F5. The limit stops growth once the value has four digits, so a long run of digits cannot
  // overflow the int.
  for (char c : params) {
    if (c == ';') break;
    if (first < 1000) first = first * 10 + (c - '0');
  }
  switch (final_byte) {
    case 'A': return keys::kUp;
    case 'B': return keys::kDown;
    case 'C': return keys::kRight;
    case 'D': return keys::kLeft;
    case 'H': return keys::kHome;
    case 'F': return keys::kEnd;
    case 'P': return keys::kF1;  // xterm's modified F1-F4: ESC [ 1 ; m P
    case 'Q': return keys::kF2;
    case 'R': return keys::kF3;
    case 'S': return keys::kF4;
    case '~': break;
    default: return keys::kUnknown;
  }
  // Without a parameter `first` is 0 and falls to the unknown key, as do numbers not listed here,
  // such as 2, 3 or 16.
  switch (first) {
    case 1: case 7: return keys::kHome;
    case 4: case 8: return keys::kEnd;
    case 5: return keys::kPgUp;
    case 6: return keys::kPgDn;
    case 11: return keys::kF1;
    case 12: return keys::kF2;
    case 13: return keys::kF3;
    case 14: return keys::kF4;
    case 15: return keys::kF5;
    case 17: return keys::kF6;
    case 18: return keys::kF7;
    case 19: return keys::kF8;
    case 20: return keys::kF9;
    default: return keys::kUnknown;
  }
}

int ss3_scan(char final_byte) {
  switch (final_byte) {
    case 'P': return keys::kF1;
    case 'Q': return keys::kF2;
    case 'R': return keys::kF3;
    case 'S': return keys::kF4;
    case 'A': return keys::kUp;
    case 'B': return keys::kDown;
    case 'C': return keys::kRight;
    case 'D': return keys::kLeft;
    case 'H': return keys::kHome;
    case 'F': return keys::kEnd;
    default: return keys::kUnknown;
  }
}

// One escape sequence at s[i] (s[i] is ESC). Returns the bytes it takes, 0 when more bytes
// may still complete it (only when !final).
std::size_t parse_escape(std::string_view s, std::size_t i, bool final, std::vector<int>& out,
                         bool& overlong) {
  const std::size_t n = s.size();
  if (i + 1 >= n) {
    if (!final) return 0;
    out.push_back(keys::kEsc);
    return 1;
  }
  const auto c = static_cast<uint8_t>(s[i + 1]);
  if (c == '[' || c == 'O') {
    std::size_t j = i + 2;
    if (c == '[' && j < n && s[j] == '[') {  // the Linux console's F1-F5: ESC [ [ A..E
      if (j + 1 >= n) {
        if (!final) return 0;
        unknown(out);
        return n - i;
      }
      const char f = s[j + 1];
      if (f >= 'A' && f <= 'E') {
        // Relies on F1 to F5 having consecutive codes: 'C' gives kF1 + 2.
        extended(out, keys::kF1 + (f - 'A'));
      } else {
        unknown(out);
      }
      return j + 2 - i;
    }
    while (j < n && j - i < kMaxSequence) {
      const auto b = static_cast<uint8_t>(s[j]);
      if (b < 0x20 || b > 0x3F) break;  // past parameters and intermediates
      ++j;
    }
    // The unknown key is reported once, here. parse() passes discarding_ as `overlong`, so the
    // tail of the sequence is swallowed there and not typed as text.
    if (j - i >= kMaxSequence) {
      unknown(out);
      overlong = true;
      return j - i;
    }
    if (j >= n) {
      if (!final) return 0;
      unknown(out);
      return j - i;
    }
    const auto f = static_cast<uint8_t>(s[j]);
    if (f < 0x40 || f > 0x7E) {  // broken off by a control byte: that byte is a key of its own
      unknown(out);
      return j - i;
    }
    const std::string_view params = s.substr(i + 2, j - (i + 2));
    int scan = keys::kUnknown;
    if (c == '[') {
      scan = csi_scan(params, static_cast<char>(f));
    } else {
      bool digits_only = true;  // ESC O 5 P and the like carry a modifier
      for (char p : params) digits_only = digits_only && ((p >= '0' && p <= '9') || p == ';');
      if (f == 'M' && params.empty()) {  // keypad Enter in application mode
        out.push_back(keys::kEnter);
        return j + 1 - i;
      }
      scan = digits_only ? ss3_scan(static_cast<char>(f)) : keys::kUnknown;
    }
    extended(out, scan);
    return j + 1 - i;
  }
  if (c == kEscByte || c >= 0x80) {  // Esc, then the next key
    // Taking one byte leaves the second for the next round, so ESC ESC [ A gives Esc and then Up.
    out.push_back(keys::kEsc);
    return 1;
  }
  // Terminals send Alt plus a key as ESC and the key's character, so both bytes are used up even
  // when the pair has no code of its own.
  if (c >= '0' && c <= '9') {
    extended(out, keys::alt_digit(c - '0'));
  } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
    extended(out, alt_letter_scan(static_cast<char>(c)));
  } else {
    unknown(out);
  }
  return 2;
}

}  // namespace

int unicode_to_cp437(char32_t cp) {
  if (cp < 0x80) return -1;
  for (int code = 0x80; code <= 0xFF; ++code) {
    if (cp437_to_unicode(static_cast<uint8_t>(code)) == cp) return code;
  }
  return -1;
}

void TerminalKeyParser::feed(std::string_view bytes, int64_t now_us, std::vector<int>& out) {
  // An empty read must not move last_byte_us_, or the deadline of a waiting ESC would slip.
  if (bytes.empty()) return;
  pending_.append(bytes);
  last_byte_us_ = now_us;
  parse(false, out);
}

void TerminalKeyParser::expire(int64_t now_us, std::vector<int>& out) {
  // A final parse leaves nothing pending: where parse() would otherwise wait for more bytes, it
  // now gives a code or drops them, so deadline_us() returns to INT64_MAX.
  if (!pending_.empty() && now_us >= deadline_us()) parse(true, out);
}

int64_t TerminalKeyParser::deadline_us() const {
  return pending_.empty() ? INT64_MAX : last_byte_us_ + kEscDelayUs;
}

void TerminalKeyParser::parse(bool final, std::vector<int>& out) {
  // This is a view into pending_, which must not change until the loop is done; that is why the
  // erase comes last.
  const std::string_view s = pending_;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<uint8_t>(s[i]);
    if (discarding_) {
      // Bytes 0x20 to 0x3F continue the overlong sequence and 0x40 to 0x7E end it, even across
      // several feeds. Any other byte breaks it off and is handled below as input of its own.
      if (b >= 0x20 && b <= 0x7E) {
        ++i;
        discarding_ = b <= 0x3F;  // the final byte ends the sequence
        continue;
      }
      discarding_ = false;
    }
    if (b == kEscByte) {
      const std::size_t used = parse_escape(s, i, final, out, discarding_);
      if (used == 0) break;
      i += used;
      continue;
    }
    if (b >= 0x80) {
      char32_t cp = 0;
      const int used = decode_utf8(s, i, cp);
      if (used == 0) {
        if (!final) break;
        i = s.size();  // a cut-off character is dropped
        break;
      }
      if (used < 0) {
        ++i;
        continue;
      }
      character_above_127(cp, out);
      i += static_cast<std::size_t>(used);
      continue;
    }
    ++i;
    switch (b) {
      case '\r': case '\n': out.push_back(keys::kEnter); break;
      case 0x08: case 0x7F: out.push_back(keys::kBackspace); break;
      case '\t': out.push_back(keys::kTab); break;
      default:
        if (b >= 0x20 && b < 0x7F) {
          out.push_back(b);
        } else {
          unknown(out);  // a NUL or control byte must never pass as a code of its own
        }
    }
  }
  // Keeps just the unfinished tail, which the next feed() extends and parses again from its first
  // byte.
  pending_.erase(0, i);
}

// Goes from named keys, whatever the modifiers, to the keypad without Num Lock and then to Alt
// combinations. An Alt combination without a code still gives the unknown key and true, so that
// its text is not taken as well.
bool translate_sdl_key(int32_t sym, uint16_t mod, std::vector<int>& out) {
  switch (sym) {
    case SDLK_F1: extended(out, keys::kF1); return true;
    case SDLK_F2: extended(out, keys::kF2); return true;
    case SDLK_F3: extended(out, keys::kF3); return true;
    case SDLK_F4: extended(out, keys::kF4); return true;
    case SDLK_F5: extended(out, keys::kF5); return true;
    case SDLK_F6: extended(out, keys::kF6); return true;
    case SDLK_F7: extended(out, keys::kF7); return true;
    case SDLK_F8: extended(out, keys::kF8); return true;
    case SDLK_F9: extended(out, keys::kF9); return true;
    case SDLK_HOME: extended(out, keys::kHome); return true;
    case SDLK_END: extended(out, keys::kEnd); return true;
    case SDLK_PAGEUP: extended(out, keys::kPgUp); return true;
    case SDLK_PAGEDOWN: extended(out, keys::kPgDn); return true;
    case SDLK_UP: extended(out, keys::kUp); return true;
    case SDLK_DOWN: extended(out, keys::kDown); return true;
    case SDLK_LEFT: extended(out, keys::kLeft); return true;
    case SDLK_RIGHT: extended(out, keys::kRight); return true;
    case SDLK_RETURN: case SDLK_KP_ENTER: out.push_back(keys::kEnter); return true;
    case SDLK_BACKSPACE: out.push_back(keys::kBackspace); return true;
    case SDLK_TAB: out.push_back(keys::kTab); return true;
    case SDLK_ESCAPE: out.push_back(keys::kEsc); return true;
    case SDLK_F10: case SDLK_F11: case SDLK_F12: case SDLK_INSERT: case SDLK_DELETE:
      unknown(out);
      return true;
    default: break;
  }
  if ((mod & KMOD_NUM) == 0) {
    // The keypad without Num Lock gives no text: it is the cursor block.
    switch (sym) {
      case SDLK_KP_8: extended(out, keys::kUp); return true;
      case SDLK_KP_2: extended(out, keys::kDown); return true;
      case SDLK_KP_4: extended(out, keys::kLeft); return true;
      case SDLK_KP_6: extended(out, keys::kRight); return true;
      case SDLK_KP_7: extended(out, keys::kHome); return true;
      case SDLK_KP_1: extended(out, keys::kEnd); return true;
      case SDLK_KP_9: extended(out, keys::kPgUp); return true;
      case SDLK_KP_3: extended(out, keys::kPgDn); return true;
      case SDLK_KP_0: case SDLK_KP_PERIOD:
        unknown(out);
        return true;
      default: break;
    }
  }
  if ((mod & KMOD_ALT) == 0) return false;
  if (sym >= '0' && sym <= '9') {
    extended(out, keys::alt_digit(sym - '0'));
    return true;
  }
  if (sym >= 'a' && sym <= 'z') {
    extended(out, alt_letter_scan(static_cast<char>(sym)));
    return true;
  }
  if (sym >= 0x20 && sym < 0x7F) {
    unknown(out);
    return true;
  }
  return false;
}

void translate_sdl_text(std::string_view utf8, std::vector<int>& out) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    if (b < 0x80) {
      // Control characters are skipped, as Enter, Tab and Backspace already come through
      // translate_sdl_key().
      if (b >= 0x20 && b < 0x7F) out.push_back(b);
      ++i;
      continue;
    }
    char32_t cp = 0;
    const int used = decode_utf8(utf8, i, cp);
    if (used <= 0) {
      // No state is kept between text events, so a character cut off at the end is lost.
      if (used == 0) break;
      ++i;
      continue;
    }
    character_above_127(cp, out);
    i += static_cast<std::size_t>(used);
  }
}

}  // namespace zeltra
