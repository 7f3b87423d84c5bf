#pragma once
// Key codes as the keyboard delivers them: a character key is its code; an extended key is
// the code 0 followed by its BIOS scan code.

namespace zeltra::keys {

constexpr int kExtended = 0;

constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEnter = 13;
constexpr int kEsc = 27;
constexpr int kSpace = 32;

// Scan codes (second code after 0).
constexpr int kAltP = 0x19;
constexpr int kAltS = 0x1F;
constexpr int kAltK = 0x25;
constexpr int kAltX = 0x2D;
constexpr int kAltC = 0x2E;
constexpr int kAltB = 0x30;
constexpr int kF1 = 0x3B;
constexpr int kF2 = 0x3C;
constexpr int kF3 = 0x3D;
constexpr int kF4 = 0x3E;
constexpr int kF5 = 0x3F;
constexpr int kF6 = 0x40;
constexpr int kF7 = 0x41;
constexpr int kF8 = 0x42;
constexpr int kF9 = 0x43;
constexpr int kHome = 0x47;
constexpr int kUp = 0x48;
constexpr int kPgUp = 0x49;
constexpr int kLeft = 0x4B;
constexpr int kRight = 0x4D;
constexpr int kEnd = 0x4F;
constexpr int kDown = 0x50;
constexpr int kPgDn = 0x51;
constexpr int kAlt1 = 0x78;  // Alt-1 .. Alt-9 are 0x78 .. 0x80
constexpr int kAlt0 = 0x81;

// Scan code of Alt plus a digit '0'..'9'.
constexpr int alt_digit(int digit) { return digit == 0 ? kAlt0 : kAlt1 + digit - 1; }

// A key that the program does not know: delivered as 0 followed by this code, so that it
// always consumes two codes and nothing acts on it.
constexpr int kUnknown = 0xFF;

}  // namespace zeltra::keys
