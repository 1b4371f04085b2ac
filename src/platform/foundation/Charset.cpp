/*
 * Converts text between UTF-8 and the Chinese encodings through iconv, failing as a whole instead
 * of replacing bad characters. When both sides are UTF-8, iconv is bypassed and the text is only
 * validated and copied. Otherwise convert() borrows this thread's cached converter and runs it
 * over the input, growing the output as needed. A cached converter carries shift state between
 * calls, so it is reset before each reuse. Because the cache is thread_local, no locking is
 * needed.
 */
#include "platform/foundation/Charset.h"

#include "platform/foundation/Utf8.h"

#include <fmt/format.h>
#include <iconv.h>
#include <cerrno>

namespace platform {

namespace {
// Must match the number of TextEncoding values, which index m_cd directly. A new encoding also
// needs its own invalid() pair below: an omitted one would be null, which get() takes for an open
// converter.
constexpr int kEncodings = 4;

// One converter per thread, encoding and direction, opened on first use.
class Converters {
public:
    ~Converters() {
        for (auto& row : m_cd)
            for (iconv_t cd : row)
                if (cd != invalid()) iconv_close(cd);
    }
    iconv_t get(TextEncoding enc, bool toUtf8) {
        iconv_t& cd = m_cd[static_cast<int>(enc)][toUtf8 ? 1 : 0];
        if (cd == invalid()) {
            // A failed open leaves the slot invalid, so the next call tries again.
            cd = toUtf8 ? iconv_open("UTF-8", encodingName(enc)) : iconv_open(encodingName(enc), "UTF-8");
        } else {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        }
        return cd;
    }

private:
    static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }
    iconv_t m_cd[kEncodings][2] = {
        {invalid(), invalid()}, {invalid(), invalid()}, {invalid(), invalid()}, {invalid(), invalid()}};
};

thread_local Converters t_converters;

std::optional<std::string> convert(std::string_view in, TextEncoding enc, bool toUtf8Direction, std::string* error) {
    auto failWith = [&](std::string why) -> std::optional<std::string> {
        if (error != nullptr) *error = std::move(why);
        return std::nullopt;
    };
    iconv_t cd = t_converters.get(enc, toUtf8Direction);
    if (cd == reinterpret_cast<iconv_t>(-1)) return failWith(fmt::format("no converter for {}", encodingName(enc)));
    std::string out;
    // A two-byte GBK character takes at most three bytes in UTF-8, so doubling is ample there.
    // Towards GB18030 a two-byte UTF-8 character may become four bytes, which the E2BIG branch
    // covers. The extra 16 keeps the size above zero, so doubling always grows it.
    out.resize(in.size() * (toUtf8Direction ? 2 : 1) + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t used = 0;
    for (;;) {
        // Worked out afresh on each pass, since resize() may have moved the buffer.
        char* dst = out.data() + used;
        size_t dstLeft = out.size() - used;
        const size_t r =
            srcLeft > 0 ? iconv(cd, &src, &srcLeft, &dst, &dstLeft) : iconv(cd, nullptr, nullptr, &dst, &dstLeft);
        const int err = errno;
        used = out.size() - dstLeft;
        if (r != static_cast<size_t>(-1)) {
            if (srcLeft == 0) break;
            continue;
        }
        if (err == E2BIG) {
            // iconv has already advanced src past what it converted, so the next pass carries on
            // from there.
            out.resize(out.size() * 2);
            continue;
        }
        // iconv stops at the start of the offending sequence: after two good ASCII bytes, this
        // gives 2.
        const size_t at = in.size() - srcLeft;
        if (err == EILSEQ) {
            return failWith(toUtf8Direction
                                ? fmt::format("invalid {} sequence at byte {}", encodingName(enc), at)
                                : fmt::format("text at byte {} has no {} form or is not UTF-8", at, encodingName(enc)));
        }
        if (err == EINVAL)
            return failWith(
                fmt::format("cut {} sequence at byte {}", toUtf8Direction ? encodingName(enc) : "UTF-8", at));
        return failWith(fmt::format("conversion failed at byte {}", at));
    }
    out.resize(used);
    return out;
}
}  // namespace

const char* encodingName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8: return "UTF-8";
        case TextEncoding::Gbk: return "GBK";
        case TextEncoding::Gb2312: return "GB2312";
        case TextEncoding::Gb18030: return "GB18030";
    }
    return "UTF-8";
}

std::optional<std::string> toUtf8(std::string_view bytes, TextEncoding from, std::string* error) {
    if (from == TextEncoding::Utf8) {
        if (isValidUtf8(bytes)) return std::string(bytes);
        if (error != nullptr) *error = "invalid UTF-8";
        return std::nullopt;
    }
    return convert(bytes, from, true, error);
}

std::optional<std::string> fromUtf8(std::string_view utf8, TextEncoding to, std::string* error) {
    if (to == TextEncoding::Utf8) return toUtf8(utf8, to, error);
    return convert(utf8, to, false, error);
}

}  // namespace platform
