#pragma once
// Hexadecimal DES (ECB, zero-padded) encryption of a text under a key.

#include <string>

// 0 when the key or the text is empty, or the text is longer than 4,096 bytes (the result is
// left as it was); otherwise 1 with the result set to the upper-case hexadecimal cipher text.
int DesEncryptString(const std::string& strKey, const std::string& strText, std::string& strResult);
