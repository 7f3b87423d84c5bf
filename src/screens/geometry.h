#pragma once
#include "state/unit.h"

// Screen positions that more than one file draws at (rows and columns 1-based).
namespace zeltra::geometry {

// Row 2, the unit header: each unit's identification text (or its "No Communication",
// "Duplicate Address") starts at its column; "UNIT A: " and "UNIT B: " stand right before
// the transceivers' texts.
constexpr int kHeaderRow = 2;
constexpr PerUnit<int> kUnitIdCol{{7, 37, 63}};
constexpr int kUnitIdWidth = 17;

// Row 24, the poll markers: under each unit's column, the status page's and the other
// field pages'.
constexpr int kPollMarkerRow = 24;
constexpr PerUnit<int> kStatusMarkerCol{{9, 43, 69}};
constexpr PerUnit<int> kPageMarkerCol{{9, 35, 61}};

// Rows 26 and 27 hold the menus; rows 28 to 30 below them are free for what the program
// adds to the pages.
constexpr int kFirstFreeRow = 28;
constexpr int kLastFreeRow = 30;

}  // namespace zeltra::geometry
