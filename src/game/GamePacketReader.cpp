/*
 * Reassembles packets from a stream that may be split anywhere and renders each as a pair of JSON
 * texts. Each round of the feeding loop fetches the rule, measures the head, reads the body's
 * length from it and hands over the packet once all its bytes are there. Handed-over bytes are
 * only counted while the loop runs and are dropped after it. Failure is permanent, because past a
 * refused length the next packet's start is unknown.
 */
#include "game/GamePacketReader.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Utf8.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kHeadWithoutRule = 24;

// Reading unsigned bytes keeps one of 0x80 or more from being sign-extended over the higher ones.
// Assembling them singly works at any alignment and host byte order.
int32_t int32At(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

// The blanks and line breaks the script never sees.
std::string compact(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != ' ' && c != '\n') out.push_back(c);
    }
    return out;
}

// U+2028 and U+2029 end a line of script; inside a JSON text they become escapes.
std::string escapeLineSeparators(std::string text) {
    // Both separators begin with these two bytes, so a text without the pair needs no rebuilding.
    if (text.find("\xE2\x80") == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
            (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
            out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace

GamePacketReader::NamesPtr GamePacketReader::namesOfRule(const platform::Value& rule) {
    const platform::Value& head = rule[0]["head"];
    if (!head.isArray()) return nullptr;
    auto names = std::make_shared<Names>();
    // Every entry is pushed, whatever its content, because a name's index fixes where its field
    // lies in the head.
    for (const auto& field : head.arrayValue()) names->push_back(field["content"].stringValue());
    return names;
}

std::string GamePacketReader::headText(const Names& names, const std::vector<int32_t>& values) {
    platform::Value head = platform::Value::dictionary();
    for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
        head.set(compact(names[i]), platform::Value(std::to_string(values[i])));
    }
    return escapeLineSeparators(head.toJson());
}

std::string GamePacketReader::resultText(std::string_view body) {
    // The body ends at its first zero byte, as a C text would.
    body = body.substr(0, body.find('\0'));
    platform::Value result = platform::Value::dictionary();
    // Compacting removes only ASCII bytes, which never occur inside a multi-byte character, so
    // valid UTF-8 stays valid. A body of "a b", a zero byte and "c" gives "ab".
    if (platform::isValidUtf8(body)) result.set("resultInfo", platform::Value(compact(body)));
    return escapeLineSeparators(result.toJson());
}

bool GamePacketReader::feed(std::string_view bytes, const Sink& sink) {
    if (m_failed) return false;
    m_buffer.append(bytes);
    while (m_buffer.size() - m_offset > 0) {
        const size_t available = m_buffer.size() - m_offset;
        // The shared pointer keeps this packet's names alive even if the source switches to
        // another rule meanwhile.
        const NamesPtr rule = m_rule ? m_rule() : nullptr;
        const Names empty;
        const Names& names = rule ? *rule : empty;
        // Two names make a head of 4 + 8 = 12 bytes, with the fields at offsets 4 and 8.
        const size_t headLength = rule ? 4 + 4 * names.size() : kHeadWithoutRule;
        // Tested before waiting for the head, or the buffer would go on growing towards one beyond
        // the limit.
        if (headLength > kMaxGameBody) {
            platform::logf("game: a rule of {} fields cannot frame the stream", names.size());
            m_failed = true;
            return false;
        }
        if (available < headLength) break;
        const char* packet = m_buffer.data() + m_offset;
        std::vector<int32_t> values;
        values.reserve(names.size());
        uint64_t bodyLength = 0;
        for (size_t i = 0; i < names.size(); ++i) {
            values.push_back(int32At(packet + 4 + 4 * i));
            // Widening comes before the absolute value, since -2147483648 has no positive 32-bit
            // counterpart. If the name occurs twice, the later field counts.
            if (names[i] == "contentlength")
                bodyLength = static_cast<uint64_t>(std::llabs(static_cast<long long>(values.back())));
        }
        if (bodyLength > kMaxGameBody) {
            platform::logf("game: a packet body of {} bytes is beyond the limit; the stream cannot be framed",
                           bodyLength);
            m_failed = true;
            return false;
        }
        // Nothing has been consumed yet, so the next feed parses this head again, under the rule
        // in force then.
        if (available < headLength + bodyLength) break;
        sink(headText(names, values), resultText(std::string_view(packet + headLength, bodyLength)));
        m_offset += headLength + bodyLength;
    }
    // Drop what was handed over once it is most of the buffer: each byte moves a bounded
    // number of times, however the stream is split.
    if (m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    } else if (m_offset > m_buffer.size() / 2) {
        m_buffer.erase(0, m_offset);
        m_offset = 0;
    }
    return true;
}
