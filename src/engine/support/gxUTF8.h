#pragma once
// UTF-8 to UTF-16 conversion and Unicode white space, for the bitmap-font label.

#include <string>
#include <vector>

namespace gx {

// A new[] zero-terminated UTF-16 text, null for a null or malformed text. `outLength`
// (optional) receives the number of units before the terminator.
unsigned short* gx_utf8_to_utf16(const char* str, int* outLength = nullptr);
// Units before the terminating zero.
int gx_utf16_length(const unsigned short* str);
// The units of a zero-terminated text, the terminator left out.
std::vector<unsigned short> gx_utf16_vector_from_text(const unsigned short* str);
// Erases the run of white space at the end; white space elsewhere stays.
void gx_utf16_trim_trailing_whitespace(std::vector<unsigned short>* str);
bool gx_is_unicode_space(unsigned short ch);
// Index of the last unit that differs from `ch`, −1 when none.
int gx_utf16_find_last_not_char(const std::vector<unsigned short>& str, unsigned short ch);

}  // namespace gx

// Converts a UTF-8 text to units of 1, 2 or 4 bytes written at `resultPtr`, which is
// advanced past them. On failure `errorPtr` marks the first bad sequence and false is
// returned. The target must have room for as many units as the source has bytes.
bool ConvertUTF8toWide(unsigned wideCharWidth, const std::string& source, char*& resultPtr,
                       const unsigned char*& errorPtr);
