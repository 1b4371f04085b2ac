#pragma once
// The picture of the director's statistics digits: a PNG of twelve 12 × 32 cells in one row,
// the characters '.', '/' and '0' to '9', white on transparent. Drawn and encoded on first
// use from a small built-in glyph table.

#include <cstddef>

namespace gx {

// The PNG bytes (valid for the life of the process); null when encoding failed.
const unsigned char* gxStatsDigitsPNG();
size_t gxStatsDigitsPNGLength();

}  // namespace gx
