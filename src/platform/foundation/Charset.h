#pragma once
// Chinese legacy encodings at the edges: GBK, GB2312 and GB18030 to and from UTF-8, through
// iconv. Converters are opened once per thread and encoding and reused.
//
// Conversions are strict: an invalid or cut sequence, or a character the target cannot
// represent, fails with nullopt (and the reason, when asked). Nothing is read past the input.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class TextEncoding { Utf8, Gbk, Gb2312, Gb18030 };

// The iconv name of the encoding ("UTF-8", "GBK", "GB2312", "GB18030").
const char* encodingName(TextEncoding encoding);

std::optional<std::string> toUtf8(std::string_view bytes, TextEncoding from, std::string* error = nullptr);
std::optional<std::string> fromUtf8(std::string_view utf8, TextEncoding to, std::string* error = nullptr);

inline std::optional<std::string> gbkToUtf8(std::string_view b) { return toUtf8(b, TextEncoding::Gbk); }
inline std::optional<std::string> utf8ToGbk(std::string_view s) { return fromUtf8(s, TextEncoding::Gbk); }
inline std::optional<std::string> gb2312ToUtf8(std::string_view b) { return toUtf8(b, TextEncoding::Gb2312); }
inline std::optional<std::string> utf8ToGb2312(std::string_view s) { return fromUtf8(s, TextEncoding::Gb2312); }
inline std::optional<std::string> gb18030ToUtf8(std::string_view b) { return toUtf8(b, TextEncoding::Gb18030); }
inline std::optional<std::string> utf8ToGb18030(std::string_view s) { return fromUtf8(s, TextEncoding::Gb18030); }

}  // namespace platform
