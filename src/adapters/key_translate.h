#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zeltra {

// Turns the bytes a terminal sends (xterm and tmux sequences, UTF-8 text) into the key codes
// of keys.h. No I/O: the caller feeds bytes and the current time and collects codes.
//
// An ESC with nothing after it is the Esc key only once no further byte has come for
// kEscDelayUs; until then it waits in `pending_` and deadline_us() says when to look again.
class TerminalKeyParser {
 public:
  static constexpr int64_t kEscDelayUs = 50'000;

  // Appends the codes of every complete key among the bytes seen so far to `out`.
  void feed(std::string_view bytes, int64_t now_us, std::vector<int>& out);
  // Resolves what is pending once its deadline has passed (a lone ESC becomes 27, a cut-off
  // sequence the unknown key, a cut-off UTF-8 character nothing).
  void expire(int64_t now_us, std::vector<int>& out);
  // When expire() has work to do; INT64_MAX when nothing waits.
  int64_t deadline_us() const;
  bool has_pending() const { return !pending_.empty(); }

 private:
  void parse(bool final, std::vector<int>& out);

  std::string pending_;
  int64_t last_byte_us_ = 0;
  // After an overlong control sequence: its remaining bytes are dropped up to its end.
  bool discarding_ = false;
};

// Code page 437 code of a Unicode character above U+007F, or -1 when it has none.
int unicode_to_cp437(char32_t cp);

// What an SDL key press means. `sym` is an SDL_Keycode, `mod` its SDL_Keymod. Returns true
// when the press gave codes (then the text event that may follow it is not a key of its
// own); false for plain characters, which come as text, and for lone modifier keys.
bool translate_sdl_key(int32_t sym, uint16_t mod, std::vector<int>& out);

// The characters of an SDL text event (UTF-8): printable ASCII as themselves, others as
// their code page 437 code, characters without one dropped.
void translate_sdl_text(std::string_view utf8, std::vector<int>& out);

}  // namespace zeltra
