#pragma once
// The whole 80 x 30 picture of the console as reviewable text, and its comparison with a
// stored golden file.
#include <gtest/gtest.h>

#include <string>

#include "platform/console_model.h"

namespace zeltra::golden {

// Four grids of 30 rows of 80 cells, each row between '|' marks so that no editor trims it:
//   text          the text cells (code page 437 shown as Unicode), blank elsewhere;
//   colour        each text cell's colour as a hex digit, '.' for a cell without text;
//   drawing       what the pixels outside the glyphs show, as a terminal shows them: frame
//                 lines as box-drawing characters, '█' for a filled cell, a block or shade
//                 for other strokes, '_' under a text cell with a choice-field mark;
//   drawing colour  the colour of that drawing, '.' where there is none.
std::string screen_picture(const Console& console);

// Compares `picture` with tests/golden/<name>.txt cell by cell. On a difference the message
// names each differing row with the golden and the actual row and marks the cells, and
// the actual picture is written beside the build's test binary as <name>.actual.txt.
// With ZELTRA_UPDATE_GOLDEN=1 in the environment the golden file is rewritten instead.
::testing::AssertionResult matches_golden(const std::string& name, const std::string& picture);

}  // namespace zeltra::golden
