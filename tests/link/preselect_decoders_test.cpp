// The pre-select listing (SEL_) and the programmed report (PGM_): reply in, field texts,
// shown flags and preselect_programmed out; and the redraw of the unit's pre-select column.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "decode_helpers.h"
#include "link/decoders.h"

namespace zeltra {
namespace {

using test::LinkFixture;
using test::decode;
using test::reply;
using test::screen_text;

// The listing of the equipment model's defaults.
constexpr const char* kListing =
    ">2/SEL_\r 1 UCF=6175.0\rDCF=3950.0\rUCA=12.5\rDCA=3.0\r 2 None\r 3 UCF=6200.0\rDCF=3975.0\r"
    "UCA=10.0\rDCA=0\r]";

// The texts of one pre-select: UCF, DCF, the unlabelled field, UCA, DCA.
using Texts = std::array<const char*, 5>;
// The texts the fields hold before any listing. A "None" block writes kEmpty instead, so the two
// tell a skipped pre-select from an emptied one.
constexpr Texts kUntouched = {"XXXXX.X", "XXXXX.X", "   ", "XX.X", "XX.X"};
constexpr Texts kEmpty = {"      ", "      ", "   ", "  ", "  "};

// Each pre-select has six fields, the first being its PROG/CLR choice, so the values of pre-select
// k start at 6k + 1: 13 to 17 for k = 2. The pointers lead into the fields themselves, so they
// show later writes and must not outlive the fixture.
Texts texts_of(LinkFixture& f, Unit unit, int k) {
  Texts t{};
  for (int i = 0; i < 5; ++i) t[i] = preselect_field(f.p, unit, 6 * k + 1 + i).value;
  return t;
}

// The decoder alone, without the dispatcher's redraw, so that shown tells what it left.
void decode_listing(LinkFixture& f, Unit unit, const std::string& text) {
  // The decoder takes its text from tx_buffer and its unit from polled_unit, so both must be set
  // before the call. A text longer than the buffer would be cut, still terminated.
  std::snprintf(f.p.link.tx_buffer, sizeof f.p.link.tx_buffer, "%s", text.c_str());
  f.p.core.polled_unit = unit;
  decode_preselects(f.p);
}

void expect_texts(LinkFixture& f, Unit unit, int k, const Texts& want, const std::string& name) {
  // Compared as whole strings below, so trailing blanks count: "0 " and "0" differ.
  const Texts got = texts_of(f, unit, k);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(std::string(got[i]), want[i]) << name << ": pre-select " << k + 1 << " value " << i;
}

TEST(PreselectListing, FillsEachBlockOrLeavesIt) {
  // The three texts in want belong to pre-selects 1 to 3. A block ends where the next begins, and
  // a value without its marker keeps the old text. Long values are cut to the field: "123456789.0"
  // becomes "1234567" and "12.25" becomes "12.2", with no rounding.
  struct Case {
    const char* name;
    const char* reply;
    Texts want[3];
  } cases[] = {
      {"the model's listing", kListing,
       {{{"6175.0", "3950.0", "   ", "12.5", "3.0"}},
        kEmpty,
        {{"6200.0", "3975.0", "   ", "10.0", "0 "}}}},
      {"an error reply changes nothing", ">2/SEL_?1 UNKNOWN COMMAND\r]",
       {kUntouched, kUntouched, kUntouched}},
      {"no second or third block: they are left as they are",
       ">2/SEL_\r 1 UCF=6175.0\rDCF=3950.0\rUCA=12.5\rDCA=3.0\r]",
       {{{"6175.0", "3950.0", "   ", "12.5", "3.0"}}, kUntouched, kUntouched}},
      {"no second block: the first ends at the third",
       ">2/SEL_\r 1 UCF=6175.0\rDCF=3950.0\r 3 None\r]",
       {{{"6175.0", "3950.0", "   ", "XX.X", "XX.X"}}, kUntouched, kEmpty}},
      {"a block without attenuation markers does not take the next block's",
       ">2/SEL_\r 1 UCF=6175.0\rDCF=3950.0\r 2 None\r 3 UCF=6200.0\rDCF=3975.0\rUCA=10.0\rDCA=0\r]",
       {{{"6175.0", "3950.0", "   ", "XX.X", "XX.X"}}, kEmpty, {{"6200.0", "3975.0", "   ", "10.0", "0 "}}}},
      {"a reply cut short in a value keeps what it holds",
       ">2/SEL_\r 1 UCF=6175.0\rDCF=39",
       {{{"6175.0", "39", "   ", "XX.X", "XX.X"}}, kUntouched, kUntouched}},
      {"a marker as the last character reads nothing past the reply", ">2/SEL_\r 1 UCF",
       {kUntouched, kUntouched, kUntouched}},
      {"a marker whose skip runs past the reply", ">2/SEL_\r 1 UCF=6175.0\rDCF=3950.0\rUC",
       {{{"6175.0", "3950.0", "   ", "XX.X", "XX.X"}}, kUntouched, kUntouched}},
      {"values longer than their fields are cut",
       ">2/SEL_\r 1 UCF=123456789.0\rDCF=3950.0\rUCA=12.25\rDCA=31.00\r 2 None\r 3 None\r]",
       {{{"1234567", "3950.0", "   ", "12.2", "31.0"}}, kEmpty, kEmpty}},
  };
  for (const Case& c : cases) {
    // A new fixture for each case, since kUntouched holds only for fields that no earlier listing
    // has written.
    LinkFixture f;
    f.p.screens.current_screen = Screen::Preselect;
    decode(f, 21, Unit::A, c.reply);
    for (int k = 0; k < 3; ++k) expect_texts(f, Unit::A, k, c.want[k], c.name);
    // The listing is decoded for Unit A, so Unit B's fields must keep their first texts in every
    // case.
    for (int k = 0; k < 3; ++k) expect_texts(f, Unit::B, k, kUntouched, std::string(c.name) + " (Unit B)");
    EXPECT_EQ(f.p.link.key_lock, 0) << c.name;
  }
}

TEST(PreselectListing, RepeatedListingMarksShownExceptTheOneCharacterAttenuation) {
  LinkFixture f;
  decode_listing(f, Unit::B, kListing);
  for (int e = 0; e < kPreselectEntries; ++e) {
    // Fields 3 and 15 are the unlabelled ones of pre-selects 1 and 3. Field 9, that of pre-select
    // 2, is not skipped: its block is "None", and blanking writes all five values.
    if (e % 6 == 0 || e == 3 || e == 15) continue;  // not written: PROG/CLR, unlabelled
    EXPECT_EQ(preselect_field(f.p, Unit::B, e).shown, 0) << e;
  }
  // The same listing again: a field whose text already equals the new value is marked shown
  // instead of being rewritten.
  decode_listing(f, Unit::B, kListing);
  for (int e : {1, 2, 4, 5, 7, 8, 9, 10, 11, 13, 14, 16})
    EXPECT_EQ(preselect_field(f.p, Unit::B, e).shown, 1) << e;
  // "0" is stored as "0 ", which differs from the next "0": rewritten at every listing.
  EXPECT_STREQ(preselect_field(f.p, Unit::B, 17).value, "0 ");
  EXPECT_EQ(preselect_field(f.p, Unit::B, 17).shown, 0);
}

TEST(PreselectListing, EmptiedPreselectIsBlankedOnceThenOnlyMarkedShown) {
  LinkFixture f;
  decode_listing(f, Unit::A, kListing);
  // Marks the fields of pre-select 2 as drawn, so that a 0 found later must come from the decoder.
  for (int e = 7; e <= 11; ++e) preselect_field(f.p, Unit::A, e).shown = 1;
  // Pre-select 2 gets programmed, then emptied again.
  const std::string programmed =
      ">2/SEL_\r 1 UCF=6175.0\rDCF=3950.0\rUCA=12.5\rDCA=3.0\r 2 UCF=6300.0\rDCF=4000.0\r"
      "UCA=1.5\rDCA=2.0\r 3 None\r]";
  decode_listing(f, Unit::A, programmed);
  expect_texts(f, Unit::A, 1, {"6300.0", "4000.0", "   ", "1.5", "2.0"}, "programmed");
  // Marked again after the programmed listing, so the zeros checked below come from the blanking
  // alone.
  for (int e = 7; e <= 11; ++e) preselect_field(f.p, Unit::A, e).shown = 1;
  decode_listing(f, Unit::A, kListing);
  expect_texts(f, Unit::A, 1, kEmpty, "emptied");
  for (int e = 7; e <= 11; ++e) EXPECT_EQ(preselect_field(f.p, Unit::A, e).shown, 0) << e;
  // The PROG/CLR choice is the operator's: no listing writes it.
  EXPECT_STREQ(preselect_field(f.p, Unit::A, 6).value, "NO  ");
}

TEST(PreselectListing, RedrawsTheUnitColumnOnThePreselectPage) {
  LinkFixture f;
  f.p.screens.current_screen = Screen::Preselect;
  for (auto& silent : f.p.link.no_comm) silent = 0;  // answering units: normal colours
  for (auto& field : f.p.screens.preselect_fields) field.shown = 1;
  f.p.screens.sel_unit = Unit::A;
  // The selection and the cursor are placed on Unit A while Unit B's listing arrives, so the
  // redraw has to put both back.
  f.p.screens.sel_entry = 6;
  f.platform.console().set_text_position(13, 40);
  reply(f, 22, Unit::B, kListing);
  // Values are padded to their width on the screen. The pre-selects lie 7 rows apart: DCA is on
  // row 9 for the first and on row 23, 9 + 14, for the third.
  EXPECT_EQ(screen_text(f, 8, 61, 7), "6175.0 ");
  EXPECT_EQ(screen_text(f, 9, 75, 4), "3.0 ");
  EXPECT_EQ(screen_text(f, 15, 61, 7), "       ");
  EXPECT_EQ(screen_text(f, 23, 75, 4), "0   ");
  EXPECT_EQ(f.platform.console().cell(8, 61).colour, kStandardColours.text_colour);
  // Unit A's column is not touched; the selection and the cursor stay on Unit A.
  EXPECT_FALSE(f.platform.console().cell(8, 35).text);
  EXPECT_EQ(f.p.screens.sel_unit, Unit::A);
  EXPECT_EQ(f.p.screens.sel_entry, 6);
  EXPECT_EQ(f.platform.console().get_text_position().row, 13);
  EXPECT_EQ(f.platform.console().get_text_position().col, 40);
}

// The decoder's rules, past the form check (which takes only the whole report).
TEST(ProgrammedReport, SetsTheTransceiversFlagsFromItsValue) {
  // The flags start at 1, 0, 1, so that result also means "nothing changed". "1 NONE 3 NONE" gives
  // 0, 0, 0, where the middle 0 is the kept one; "2 PROG 3 NONE" keeps the first 1 and gives 1, 1,
  // 0. The numbers are looked for behind the echo, so an address such as 23 is not taken for
  // pre-selects 2 and 3.
  struct Case {
    const char* name;
    int code;
    int unit;
    const char* reply;
    std::array<uint8_t, 3> want;  // starting from 1, 0, 1
  } cases[] = {
      {"Unit A", 50, 1, ">2/PGM_1 PROG 2 NONE 3 PROG\r]", {1, 0, 1}},
      {"Unit B", 51, 2, ">3/PGM_1 NONE 2 PROG 3 NONE\r]", {0, 1, 0}},
      {"an echoed address holding 2 and 3 does not move the cut", 50, 1,
       ">23/PGM_1 NONE 2 PROG 3 NONE\r]", {0, 1, 0}},
      {"nor an echoed 32", 51, 2, ">32/PGM_1 PROG 2 PROG 3 NONE\r]", {1, 1, 0}},
      {"an error reply changes nothing", 50, 1, ">2/PGM_?1 UNKNOWN COMMAND\r]", {1, 0, 1}},
      {"a pre-select the report lacks keeps its flag", 50, 1, ">2/PGM_1 NONE 3 NONE\r]", {0, 0, 0}},
      {"a report without its first pre-select", 50, 1, ">2/PGM_2 PROG 3 NONE\r]", {1, 1, 0}},
      {"an empty report", 50, 1, ">2/PGM_\r]", {1, 0, 1}},
      {"text after the CR is not the value", 50, 1, ">2/PGM_1 PROG\r2 PROG 3 NONE]", {1, 0, 1}},
  };
  for (const Case& c : cases) {
    LinkFixture f;
    for (auto& unit : f.p.link.preselect_programmed) {
      unit[0] = 1;
      unit[1] = 0;
      unit[2] = 1;
    }
    // All marked shown beforehand, because the report may change flags but must not ask for any
    // field to be redrawn.
    for (auto& field : f.p.screens.preselect_fields) field.shown = 1;
    const Unit t = unit_no(c.unit);
    decode(f, c.code, t, c.reply);
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_EQ(f.p.link.preselect_programmed[t][k], c.want[k]) << c.name << " pre-select " << k + 1;
    // The report for one transceiver must leave the other's flags at their starting values.
    const Unit other = t == Unit::A ? Unit::B : Unit::A;
    EXPECT_EQ(f.p.link.preselect_programmed[other][0], 1) << c.name;
    EXPECT_EQ(f.p.link.preselect_programmed[other][1], 0) << c.name;
    // No field changes.
    for (auto& field : f.p.screens.preselect_fields) EXPECT_EQ(field.shown, 1) << c.name;
    EXPECT_EQ(f.p.link.key_lock, 0) << c.name;
  }
}

TEST(PreselectReplies, OutOfTheirFormChangeNothing) {
  // The first listing lacks a block, the second has a control character within a value, the third
  // echoes PGM_ for a SEL_ poll. The literal is split after \x17 because a hex escape takes in
  // every hex digit that follows.
  const char* listings[] = {
      ">2/SEL_\r 1 UCF=6175.0\rDCF=3950.0\rUCA=12.5\rDCA=3.0\r 2 None\r]",  // no third block
      ">2/SEL_\r 1 UCF=61\x17" "5.0\rDCF=3950.0\rUCA=12.5\rDCA=3.0\r 2 None\r 3 None\r]",
      ">2/PGM_\r 1 UCF=6175.0\rDCF=3950.0\rUCA=12.5\rDCA=3.0\r 2 None\r 3 None\r]",
  };
  for (const char* listing : listings) {
    LinkFixture f;
    f.p.screens.current_screen = Screen::Preselect;
    // Goes through the form check, unlike the decoder tests above: a listing without its third
    // block, which the decoder would read in part, is refused as a whole here.
    reply(f, 21, Unit::A, listing);
    for (int k = 0; k < 3; ++k) expect_texts(f, Unit::A, k, kUntouched, listing);
    EXPECT_EQ(f.p.link.key_lock, 0);
  }
  LinkFixture f;
  // Refused for its missing third pre-select, and the next one for a digit zero in "PR0G", so all
  // flags stay 0.
  reply(f, 50, Unit::A, ">2/PGM_1 PROG 2 NONE\r]");
  reply(f, 51, Unit::B, ">3/PGM_1 PR0G 2 PROG 3 PROG\r]");
  for (const auto& unit : f.p.link.preselect_programmed)
    for (uint8_t flag : unit) EXPECT_EQ(flag, 0);
  // A whole report does set the flags, which shows that the zeros above come from the refusal and
  // not from a path that never decodes.
  reply(f, 51, Unit::B, ">3/PGM_1 PROG 2 NONE 3 PROG\r]");
  EXPECT_EQ(f.p.link.preselect_programmed[Unit::B][0], 1);
  EXPECT_EQ(f.p.link.preselect_programmed[Unit::B][1], 0);
  EXPECT_EQ(f.p.link.preselect_programmed[Unit::B][2], 1);
}

}  // namespace
}  // namespace zeltra
