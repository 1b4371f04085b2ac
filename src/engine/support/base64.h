#pragma once
// Standard Base64 decoding.

namespace gx {

// Decodes `inLength` bytes of Base64 into a new[] block (*out) and returns the decoded
// length. Bytes outside the alphabet (line breaks) are skipped; decoding stops at the first
// '=', and without one the symbols after the last whole group of four are dropped. On error
// (a single symbol before '=') *out is null and 0 is returned.
int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out);

}  // namespace gx
