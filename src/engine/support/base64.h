#pragma once
// Standard Base64 decoding.

namespace gx {

// Decodes `inLength` bytes of Base64 into a new[] block (*out) and returns the decoded
// length. Bytes outside the alphabet (line breaks) are skipped; decoding stops at the first
// '='. On error (a single symbol before '=') *out is null and 0 is returned.
int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out);

}  // namespace gx
