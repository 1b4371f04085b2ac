#pragma once
// Character-set conversion between the servers' sets ("GBK", "GB2312", also "GB18030") and
// the program's "UTF-8", over the platform's converters. The output is sized from the input.

#include <cstddef>
#include <string>

// Converts the whole input. 0 on success; -1 on failure, with the output holding what was
// converted before the failing byte (an unknown set name leaves the output untouched).
// nMinOut is the smallest output area the caller expects; the output grows as needed.
int CodeConvert(const char* szFrom, const char* szTo, const char* pIn, size_t nInLen, std::string& strOut,
                size_t nMinOut = 1200);

// Tolerant conversion, one character at a time: each byte, else each pair of bytes, that
// converts is kept; a byte that forms no character either way is dropped. 0 when the output
// is not empty, -1 when it is. Meant for short texts.
int CodeConvertByChar(const char* szFrom, const char* szTo, const char* pIn, size_t nInLen, std::string& strOut,
                      size_t nMinOut = 1200);
