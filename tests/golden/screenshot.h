#pragma once
// The README's screenshots: each golden screen also as the PNG that the headless display
// writes, kept in docs/screenshots/ and checked against the picture on every run, so that
// they show what the program draws.
#include <gtest/gtest.h>

#include <string>

#include "platform/console_model.h"

namespace zeltra::golden {

// Compares every pixel of docs/screenshots/<name>.png with the console's surface. With
// ZELTRA_UPDATE_GOLDEN=1 the PNG is written anew instead, as the golden files are.
::testing::AssertionResult matches_screenshot(const std::string& name, const Console& console);

}  // namespace zeltra::golden
