#pragma once
// Cuts the bytes a game server sends into packets and turns each into the two texts the
// game's script receives. A packet is
//   length (4 bytes, not used) | one signed 32-bit field per name of the rule | body
// where the body's length is the absolute value of the field named "contentlength" (0 when
// no field has that name). Without a rule the head is 24 bytes and the body empty.
//
// The texts are compact JSON objects with every blank and line break removed, also inside
// the values: the head {name: "<decimal value>", ...} and the result {"resultInfo": body},
// or {} when the body is not UTF-8. The line and paragraph separators are escaped, so the
// texts may go into a script line as they stand.
//
// Bytes that do not complete a packet are kept for the next feed. A body longer than
// kMaxGameBody (or a head as long) cannot be framed: the reader then fails for good.

#include "game/GamePacketBuilder.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class GamePacketReader {
public:
    using Names = std::vector<std::string>;
    using NamesPtr = std::shared_ptr<const Names>;
    // One packet's head and result texts.
    using Sink = std::function<void(std::string head, std::string result)>;
    // The rule's names for the next packet (read anew for every packet); null: no rule.
    using RuleSource = std::function<NamesPtr()>;

    explicit GamePacketReader(RuleSource rule) : m_rule(std::move(rule)) {}

    // Adds `bytes` and hands every complete packet to `sink`, in order. False once the
    // stream can no longer be framed (nothing more is handed over, also by later feeds).
    bool feed(std::string_view bytes, const Sink& sink);
    bool failed() const { return m_failed; }
    size_t carried() const { return m_buffer.size() - m_offset; }

    // The names of a rule value: element 0's "head" list of {"content": name}; null (no
    // rule) when there is no such list.
    static NamesPtr namesOfRule(const platform::Value& rule);
    // The two texts of a packet whose head fields and body are given.
    static std::string headText(const Names& names, const std::vector<int32_t>& values);
    static std::string resultText(std::string_view body);

private:
    RuleSource m_rule;
    std::string m_buffer;
    size_t m_offset = 0;  // bytes of m_buffer already handed over
    bool m_failed = false;
};
