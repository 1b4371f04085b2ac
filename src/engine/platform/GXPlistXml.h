#pragma once
// XML property lists as engine values. Reading: dictionaries become GXDictionary (string
// keys), arrays GXArray, strings GXString, integers and reals GXString with their literal
// text, true/false "1"/"0"; data and date entries and keys over 255 bytes are left out.
// Writing: GXDictionary, GXArray and GXString; other objects are left out.

#include <cstddef>
#include <optional>
#include <string>

namespace gx {

class GXArray;
class GXDictionary;

// Deepest nesting accepted either way; deeper documents are refused.
constexpr int kMaxPlistDepth = 256;

// New objects owned by the caller; null when the bytes are not such a property list.
GXDictionary* plistDictionaryFromXml(const char* data, size_t length);
GXArray* plistArrayFromXml(const char* data, size_t length);
// The document text, or nothing when the tree is nested too deep (or holds itself).
std::optional<std::string> plistXmlFromDictionary(GXDictionary* dict);

}  // namespace gx
