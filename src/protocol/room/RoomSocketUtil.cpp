/*
 * Turns the bytes and XML of room messages into text and numbers, and prepares text for fixed
 * fields and XML records. The functions keep no state of their own and can be chained: what
 * FixedText or ChildText extracts can go on to ToInt or a GBK converter, while outgoing text can
 * pass Utf8ToGbk and CutGbk before PutText stores it.
 */
#include "protocol/room/RoomSocketUtil.h"

#include "protocol/base/Base64.h"
#include "protocol/base/CodeConvert.h"

#include <libxml/tree.h>

#include <cstring>

namespace roomsocket {

// With nLength 10, nOffset 8 and nWidth 16, only the last two bytes are searched for the
// terminator.
std::string FixedText(const unsigned char* p, uint32_t nLength, size_t nOffset, size_t nWidth) {
    if (nOffset >= nLength) return {};
    const size_t available = std::min<size_t>(nWidth, nLength - nOffset);
    const auto* start = reinterpret_cast<const char*>(p + nOffset);
    return std::string(start, strnlen(start, available));
}

int ToInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // Unsigned arithmetic wraps on overflow instead of being undefined: "4294967297" gives 1.
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    if (negative) value = 0u - value;
    return static_cast<int>(value);
}

std::string GbkToUtf8(std::string_view bytes) {
    std::string out;
    CodeConvert("GBK", "UTF-8", bytes.data(), bytes.size(), out);
    return out;
}

std::string Utf8ToGbk(std::string_view text) {
    std::string out;
    if (CodeConvert("UTF-8", "GBK", text.data(), text.size(), out) != 0)
        CodeConvertByChar("UTF-8", "GBK", text.data(), text.size(), out);
    return out;
}

std::string DecodeGbkBase64(std::string_view text) {
    std::string bytes = Base64Decode(text);
    bytes.resize(strnlen(bytes.data(), bytes.size()));
    std::string out;
    if (CodeConvert("GBK", "UTF-8", bytes.data(), bytes.size(), out) == 0) return out;
    if (CodeConvertByChar("GB2312", "UTF-8", bytes.data(), bytes.size(), out) == 0) return out;
    return {};
}

std::string CutUtf8(std::string_view text, size_t nMax) {
    if (text.size() <= nMax) return std::string(text);
    // With a three-byte character at offsets 2 to 4 and nMax 4, end moves from 4 to 2 and that
    // character is dropped whole.
    size_t end = nMax;
    // Step back over continuation bytes to the start of the character that does not fit.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end));
}

std::string CutGbk(std::string_view bytes, size_t nMax) {
    size_t end = 0;
    while (end < bytes.size()) {
        // GBK has to be walked from the start, because a trail byte can look like a lead byte. Two
        // double-byte characters with nMax 3 give 2 bytes.
        const size_t length = static_cast<unsigned char>(bytes[end]) >= 0x81 ? 2 : 1;
        if (end + length > nMax || end + length > bytes.size()) break;
        end += length;
    }
    return std::string(bytes.substr(0, end));
}

std::string ChildText(const _xmlNode* pNode, const char* szName) {
    if (pNode == nullptr) return {};
    for (const xmlNode* child = pNode->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE || std::strcmp(reinterpret_cast<const char*>(child->name), szName) != 0)
            continue;
        std::string text;
        for (const xmlNode* part = child->children; part != nullptr; part = part->next) {
            if ((part->type == XML_TEXT_NODE || part->type == XML_CDATA_SECTION_NODE) && part->content != nullptr) {
                text += reinterpret_cast<const char*>(part->content);
            } else if (part->type != XML_COMMENT_NODE) {
                // libxml returns a newly allocated copy here, which has to be released with
                // xmlFree.
                xmlChar* content = xmlNodeGetContent(part);
                if (content != nullptr) {
                    text += reinterpret_cast<const char*>(content);
                    xmlFree(content);
                }
            }
        }
        return text;
    }
    return {};
}

std::string EscapeXml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // One pass over the input keeps the ampersands added here from being escaped again.
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

void PutText(unsigned char* p, size_t nOffset, size_t nWidth, std::string_view text) {
    // The caller must provide nOffset + nWidth writable bytes. A text that fills the field leaves
    // no terminating zero; FixedText reads such a field correctly because it stops at the width.
    std::memset(p + nOffset, 0, nWidth);
    std::memcpy(p + nOffset, text.data(), std::min(nWidth, text.size()));
}

}  // namespace roomsocket
