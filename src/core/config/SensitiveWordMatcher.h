#pragma once
// The sensitive-word list as one automaton (Aho–Corasick over the words' UTF-8 bytes), built
// once when a list loads and then read by any thread without a lock. One pass over a line
// finds which listed word the room's filter acts on: the word that comes first in the list
// among those the line holds, at its first occurrence. The cost is linear in the line and does
// not grow with the list.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SensitiveWordMatcher {
public:
    struct Match {
        size_t word;      // index in the list
        size_t position;  // byte offset of its first occurrence
        size_t length;    // its length in bytes
    };

    // Empty words are left out (they would match every line).
    explicit SensitiveWordMatcher(const std::vector<std::string>& words);

    std::optional<Match> firstListedMatch(std::string_view text) const;
    bool empty() const { return m_wordLength.empty(); }

private:
    struct BuildNode;
    // The words' trie, each word's length noted (none when every word is empty).
    std::vector<BuildNode> buildTrie(const std::vector<std::string>& words);
    void flatten(const std::vector<BuildNode>& trie);
    // Returns the states in breadth-first order.
    std::vector<uint32_t> linkFailures(const std::vector<BuildNode>& trie);
    void makeContinuationRows(const std::vector<uint32_t>& breadthFirst);
    static constexpr uint32_t kNone = UINT32_MAX;
    uint32_t next(uint32_t state, unsigned char byte) const;

    // The trie, flattened: state s has children m_childByte/m_childState[m_first[s] .. m_first[s+1]),
    // sorted by byte. The root's moves are a full table.
    std::vector<uint32_t> m_first;
    std::vector<unsigned char> m_childByte;
    std::vector<uint32_t> m_childState;
    std::vector<uint32_t> m_fail;
    // The smallest list index among the words that end in each state (itself or by its
    // failure chain), kNone for none.
    std::vector<uint32_t> m_bestWord;
    uint32_t m_rootMove[256];
    // A state with many children, all of them UTF-8 continuation bytes (the middle of a CJK
    // character in a long list), moves on such a byte through a row of 64 moves with its
    // failures already followed, rather than searching its children and then its failure chain.
    static constexpr size_t kRowWidth = 64;
    static constexpr size_t kRowMinChildren = 8;
    std::vector<uint32_t> m_continuationRow;  // by state: row index, kNone for none
    std::vector<uint32_t> m_rowMoves;         // row r: m_rowMoves[r * kRowWidth + (byte & 0x3F)]
    std::vector<size_t> m_wordLength;         // by list index (0 for a word left out)
};
