// Key codes from terminal bytes (as xterm and tmux send them) and from SDL key events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapters/key_translate.h"
#include "platform/keys.h"
#include "SDL_keycode.h"

namespace zeltra {
namespace {

using Codes = std::vector<int>;
// First of the two codes an extended key gives; the second tells which key it was. An unknown key
// is such a pair too, so a caller reads the same number of codes for it.
constexpr int X = keys::kExtended;
constexpr int kUnk = keys::kUnknown;

// Feeds everything at time 0 to a new parser, then expires it at exactly the delay. That last step
// is what turns a lone ESC into the Esc key and a cut-off sequence into the unknown key;
// afterwards nothing may be left pending.
Codes parse_all(const std::string& bytes) {
  TerminalKeyParser p;
  Codes out;
  p.feed(bytes, 0, out);
  p.expire(TerminalKeyParser::kEscDelayUs, out);
  EXPECT_FALSE(p.has_pending());
  return out;
}

// The bytes are a C string and end at the first NUL, so input holding a NUL needs a test of its
// own with an explicit length.
struct ByteCase {
  const char* bytes;
  Codes codes;
};

TEST(TerminalBytes, BecomeKeyCodes) {
  // Some literals are split after \x1b because a hex escape swallows every hex digit that follows:
  // "\x1bb" would be one oversized character, not ESC and b. "\x1bp" needs no split, as p is no
  // hex digit. The Alt digits follow the keyboard row, with 0 after 9: 1 gives 0x78, 9 gives 0x80
  // and 0 gives 0x81. A broken UTF-8 lead byte is dropped alone, so the "(" after \xc3 survives.
  const ByteCase cases[] = {
      // Function keys: SS3 for F1-F4, CSI numbers for all of them.
      {"\x1bOP", {X, keys::kF1}}, {"\x1bOQ", {X, keys::kF2}}, {"\x1bOR", {X, keys::kF3}},
      {"\x1bOS", {X, keys::kF4}}, {"\x1b[11~", {X, keys::kF1}}, {"\x1b[12~", {X, keys::kF2}},
      {"\x1b[13~", {X, keys::kF3}}, {"\x1b[14~", {X, keys::kF4}}, {"\x1b[15~", {X, keys::kF5}},
      {"\x1b[17~", {X, keys::kF6}}, {"\x1b[18~", {X, keys::kF7}}, {"\x1b[19~", {X, keys::kF8}},
      {"\x1b[20~", {X, keys::kF9}}, {"\x1b[1;2P", {X, keys::kF1}}, {"\x1b[15;5~", {X, keys::kF5}},
      {"\x1b[[A", {X, keys::kF1}}, {"\x1b[[E", {X, keys::kF5}},
      // Home and the arrows, plain, in application mode and with modifiers.
      {"\x1b[H", {X, keys::kHome}}, {"\x1b[1~", {X, keys::kHome}}, {"\x1bOH", {X, keys::kHome}},
      {"\x1b[7~", {X, keys::kHome}}, {"\x1b[A", {X, keys::kUp}}, {"\x1b[B", {X, keys::kDown}},
      {"\x1b[C", {X, keys::kRight}}, {"\x1b[D", {X, keys::kLeft}}, {"\x1bOA", {X, keys::kUp}},
      {"\x1bOB", {X, keys::kDown}}, {"\x1bOC", {X, keys::kRight}}, {"\x1bOD", {X, keys::kLeft}},
      {"\x1b[1;5A", {X, keys::kUp}}, {"\x1b[1;3D", {X, keys::kLeft}},
      // Page Up, Page Down and End, as xterm, the Linux console and rxvt send them.
      {"\x1b[5~", {X, keys::kPgUp}}, {"\x1b[6~", {X, keys::kPgDn}}, {"\x1b[F", {X, keys::kEnd}},
      {"\x1bOF", {X, keys::kEnd}}, {"\x1b[4~", {X, keys::kEnd}}, {"\x1b[8~", {X, keys::kEnd}},
      {"\x1b[1;5F", {X, keys::kEnd}}, {"\x1b[5;5~", {X, keys::kPgUp}},
      // Alt: ESC and a letter of either case, or a digit.
      {"\x1b" "b", {X, keys::kAltB}}, {"\x1b" "B", {X, keys::kAltB}}, {"\x1bp", {X, keys::kAltP}},
      {"\x1bk", {X, keys::kAltK}}, {"\x1bS", {X, keys::kAltS}}, {"\x1b" "c", {X, keys::kAltC}},
      {"\x1bx", {X, keys::kAltX}}, {"\x1b" "1", {X, 0x78}}, {"\x1b" "9", {X, 0x80}},
      {"\x1b" "0", {X, 0x81}},
      // Plain keys.
      {"\r", {keys::kEnter}}, {"\n", {keys::kEnter}}, {"\x7f", {keys::kBackspace}},
      {"\b", {keys::kBackspace}}, {"\t", {keys::kTab}}, {" ", {keys::kSpace}}, {"aZ~", {'a', 'Z', '~'}},
      {"\x1b", {keys::kEsc}}, {"\x1b\x1b", {keys::kEsc, keys::kEsc}},
      // UTF-8 as code page 437, characters without a code dropped.
      {"\xc3\xa9", {0x82}}, {"\xc2\xa3", {0x9C}}, {"\xe2\x94\x80", {0xC4}}, {"\xe2\x82\xac", {}},
      {"\xff", {}}, {"\xc3(", {'('}}, {"\xc0\xaf", {}},
      // Keys we do not know: the unknown code, never stray characters.
      {"\x1b[24~", {X, kUnk}}, {"\x1b[Z", {X, kUnk}}, {"\x1b[1;5G", {X, kUnk}},
      {"\x1b[?1;2c", {X, kUnk}}, {"\x1b" "a", {X, kUnk}}, {"\x1b!", {X, kUnk}},
      {"\x1bOx", {X, kUnk}}, {"\x01", {X, kUnk}},
      {"\x1b[", {X, kUnk}}, {"\x1b[12", {X, kUnk}},
      // Sequences in a row.
      {"ab\x1bOPc\x1b[Bd", {'a', 'b', X, keys::kF1, 'c', X, keys::kDown, 'd'}},
  };
  for (const ByteCase& k : cases) {
    // PrintToString escapes control bytes, so a failure message does not send raw escape sequences
    // to the terminal.
    EXPECT_EQ(parse_all(k.bytes), k.codes) << "bytes: " << testing::PrintToString(std::string(k.bytes));
  }
}

TEST(TerminalBytes, NulIsTheUnknownKeyNotAnExtendedPrefix) {
  // The length 3 keeps the NUL and the b, which a plain literal would lose. The parentheses around
  // Codes keep the macro from taking the commas inside the braces as argument separators.
  EXPECT_EQ(parse_all(std::string("a\0b", 3)), (Codes{'a', X, kUnk, 'b'}));
}

// The parser has to swallow the whole sequence up to its final "~", however many digits come
// before it, and then start afresh: 103 bytes give one unknown pair, and the x after them is an
// ordinary key.
TEST(TerminalBytes, OverlongSequenceIsOneUnknownKey) {
  const std::string seq = "\x1b[" + std::string(100, '1') + "~x";
  EXPECT_EQ(parse_all(seq), (Codes{X, kUnk, 'x'}));
}

TEST(TerminalBytes, LoneEscWaitsForTheDelay) {
  TerminalKeyParser p;
  Codes out;
  p.feed("\x1b", 1000, out);
  EXPECT_TRUE(out.empty());
  // The deadline is inclusive: one microsecond earlier expire() gives nothing, at the deadline
  // itself it gives Esc. With nothing pending the deadline goes back to INT64_MAX.
  EXPECT_EQ(p.deadline_us(), 1000 + TerminalKeyParser::kEscDelayUs);
  p.expire(1000 + TerminalKeyParser::kEscDelayUs - 1, out);
  EXPECT_TRUE(out.empty());
  p.expire(1000 + TerminalKeyParser::kEscDelayUs, out);
  EXPECT_EQ(out, Codes{keys::kEsc});
  EXPECT_EQ(p.deadline_us(), INT64_MAX);
}

// At 60'000 the ESC is 60'000 microseconds old but "[1" only 20'000, so the sequence must still be
// open. A character split between its UTF-8 bytes waits in the same way. The codes are appended to
// one vector, which is why the last expectation still holds the F5 pair.
TEST(TerminalBytes, SequenceSplitAcrossReadsIsOneKey) {
  TerminalKeyParser p;
  Codes out;
  p.feed("\x1b", 0, out);
  p.feed("[1", 40'000, out);
  EXPECT_TRUE(out.empty());
  p.expire(60'000, out);  // the delay counts from the last byte
  EXPECT_TRUE(out.empty());
  p.feed("5~", 80'000, out);
  EXPECT_EQ(out, (Codes{X, keys::kF5}));
  p.feed("\xc3", 90'000, out);
  p.feed("\xa9", 95'000, out);
  EXPECT_EQ(out, (Codes{X, keys::kF5, 0x82}));
}

// These are the first two of the three bytes that give 0xC4 in the table above. Once the delay has
// passed they vanish without a code, unlike a cut-off escape sequence, which becomes the unknown
// key. The "a" must then be read as a new character and not as a continuation byte.
TEST(TerminalBytes, CutOffCharacterIsDropped) {
  TerminalKeyParser p;
  Codes out;
  p.feed("\xe2\x94", 0, out);
  p.expire(TerminalKeyParser::kEscDelayUs, out);
  p.feed("a", TerminalKeyParser::kEscDelayUs + 1, out);
  EXPECT_EQ(out, Codes{'a'});
}

// False in `handled` means the key event gives no codes and its character, if it has one, is left
// to the text event. True does not mean the key is known: F12 is handled and gives the unknown
// pair.
struct SdlCase {
  int32_t sym;
  uint16_t mod;
  bool handled;
  Codes codes;
};

TEST(SdlKeys, BecomeKeyCodes) {
  // The modifiers decide who delivers a key: Alt+1 is handled here as 0x78, while Shift+1 is left
  // to the text event, so no character arrives twice. Keypad 8 is Up without Num Lock and
  // unhandled with it.
  const SdlCase cases[] = {
      {SDLK_F1, KMOD_NONE, true, {X, keys::kF1}}, {SDLK_F7, KMOD_NONE, true, {X, keys::kF7}},
      {SDLK_F9, KMOD_SHIFT, true, {X, keys::kF9}}, {SDLK_HOME, KMOD_NONE, true, {X, keys::kHome}},
      {SDLK_UP, KMOD_NONE, true, {X, keys::kUp}}, {SDLK_DOWN, KMOD_NONE, true, {X, keys::kDown}},
      {SDLK_LEFT, KMOD_NONE, true, {X, keys::kLeft}}, {SDLK_RIGHT, KMOD_NONE, true, {X, keys::kRight}},
      {SDLK_RETURN, KMOD_NONE, true, {keys::kEnter}}, {SDLK_KP_ENTER, KMOD_NONE, true, {keys::kEnter}},
      {SDLK_BACKSPACE, KMOD_NONE, true, {keys::kBackspace}}, {SDLK_TAB, KMOD_NONE, true, {keys::kTab}},
      {SDLK_ESCAPE, KMOD_NONE, true, {keys::kEsc}},
      {SDLK_b, KMOD_LALT, true, {X, keys::kAltB}}, {SDLK_p, KMOD_RALT, true, {X, keys::kAltP}},
      {SDLK_k, KMOD_LALT, true, {X, keys::kAltK}}, {SDLK_s, KMOD_LALT, true, {X, keys::kAltS}},
      {SDLK_c, KMOD_LALT | KMOD_LSHIFT, true, {X, keys::kAltC}}, {SDLK_x, KMOD_LALT, true, {X, keys::kAltX}},
      {SDLK_1, KMOD_LALT, true, {X, 0x78}}, {SDLK_0, KMOD_LALT, true, {X, 0x81}},
      {SDLK_q, KMOD_LALT, true, {X, kUnk}}, {SDLK_F12, KMOD_NONE, true, {X, kUnk}},
      {SDLK_PAGEUP, KMOD_NONE, true, {X, keys::kPgUp}}, {SDLK_PAGEDOWN, KMOD_NONE, true, {X, keys::kPgDn}},
      {SDLK_END, KMOD_NONE, true, {X, keys::kEnd}}, {SDLK_INSERT, KMOD_NONE, true, {X, kUnk}},
      // The keypad without Num Lock is the cursor block, as on the terminal.
      {SDLK_KP_8, KMOD_NONE, true, {X, keys::kUp}}, {SDLK_KP_2, KMOD_NONE, true, {X, keys::kDown}},
      {SDLK_KP_4, KMOD_NONE, true, {X, keys::kLeft}}, {SDLK_KP_6, KMOD_NONE, true, {X, keys::kRight}},
      {SDLK_KP_7, KMOD_NONE, true, {X, keys::kHome}}, {SDLK_KP_9, KMOD_NONE, true, {X, keys::kPgUp}},
      {SDLK_KP_3, KMOD_NONE, true, {X, keys::kPgDn}}, {SDLK_KP_1, KMOD_NONE, true, {X, keys::kEnd}},
      {SDLK_KP_0, KMOD_NONE, true, {X, kUnk}},
      {SDLK_KP_5, KMOD_NONE, false, {}},
      // With Num Lock its digits come as text.
      {SDLK_KP_8, KMOD_NUM, false, {}}, {SDLK_KP_PERIOD, KMOD_NUM, false, {}},
      // Characters come as text events; modifiers alone are no key.
      {SDLK_a, KMOD_NONE, false, {}}, {SDLK_SPACE, KMOD_NONE, false, {}},
      {SDLK_1, KMOD_LSHIFT, false, {}}, {SDLK_LSHIFT, KMOD_LSHIFT, false, {}},
  };
  for (const SdlCase& k : cases) {
    // A new vector for each case, so an unhandled key is also shown to have added nothing.
    Codes out;
    EXPECT_EQ(translate_sdl_key(k.sym, k.mod, out), k.handled) << "key " << k.sym;
    EXPECT_EQ(out, k.codes) << "key " << k.sym;
  }
}

// Text events carry no state from one to the next, so a lone \xc3 is dropped at once instead of
// waiting for its second byte. The control byte \x01 gives nothing here, though from a terminal it
// is the unknown key.
TEST(SdlText, BecomesCharacterCodes) {
  const ByteCase cases[] = {{"a", {'a'}}, {" ", {' '}}, {"Az", {'A', 'z'}}, {"\xc3\xa9", {0x82}},
                            {"\xe2\x82\xac", {}}, {"\x01", {}}, {"\xc3", {}}};
  for (const ByteCase& k : cases) {
    Codes out;
    translate_sdl_text(k.bytes, out);
    EXPECT_EQ(out, k.codes) << testing::PrintToString(std::string(k.bytes));
  }
}

}  // namespace
}  // namespace zeltra
