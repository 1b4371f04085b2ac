/*
 * Finds the listed word with the smallest index that occurs in a text, in one pass over its bytes.
 * The constructor grows a trie of nodes, packs it into flat arrays, then links failures and
 * precomputes rows. That order is fixed: linking calls next(), which reads the flat arrays and the
 * root table, and the rows are computed from finished links. Once built, the arrays are read only
 * through const methods.
 */
#include "core/config/SensitiveWordMatcher.h"

#include <algorithm>
#include <map>

// The trie while it is built: children by byte.
struct SensitiveWordMatcher::BuildNode {
    // The map keeps children in byte order; flatten() copies that order, and the binary search in
    // next() relies on it.
    std::map<unsigned char, uint32_t> children;
    uint32_t word = UINT32_MAX;  // smallest list index ending exactly here
};

SensitiveWordMatcher::SensitiveWordMatcher(const std::vector<std::string>& words) {
    const std::vector<BuildNode> trie = buildTrie(words);
    flatten(trie);
    makeContinuationRows(linkFailures(trie));
}

std::vector<SensitiveWordMatcher::BuildNode> SensitiveWordMatcher::buildTrie(const std::vector<std::string>& words) {
    std::vector<BuildNode> trie(1);
    m_wordLength.assign(words.size(), 0);
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i].empty()) continue;
        m_wordLength[i] = words[i].size();
        uint32_t at = 0;
        for (unsigned char c : words[i]) {
            auto found = trie[at].children.find(c);
            if (found == trie[at].children.end()) {
                // The child's number is the trie's size before it grows, which is the slot the
                // emplace_back below fills.
                found = trie[at].children.emplace(c, static_cast<uint32_t>(trie.size())).first;
                trie.emplace_back();
            }
            at = found->second;
        }
        // A word listed twice keeps its smaller index: at 2 and 5, state `at` holds 2.
        trie[at].word = std::min(trie[at].word, static_cast<uint32_t>(i));
    }
    // Also true for an empty list. The cleared vector makes empty() true, so a scan returns at
    // once.
    if (std::all_of(m_wordLength.begin(), m_wordLength.end(), [](size_t n) { return n == 0; })) m_wordLength.clear();
    return trie;
}

// Flattens in state order.
void SensitiveWordMatcher::flatten(const std::vector<BuildNode>& trie) {
    const size_t n = trie.size();
    // The extra entry closes the last state's range. For "ab" and "ac" the states are root, a, ab,
    // ac, and m_first becomes 0, 1, 3, 3, 3: state 1 owns children 1 and 2, and the leaves own
    // none.
    m_first.resize(n + 1);
    for (size_t s = 0; s < n; ++s) {
        m_first[s] = static_cast<uint32_t>(m_childByte.size());
        for (const auto& [byte, child] : trie[s].children) {
            m_childByte.push_back(byte);
            m_childState.push_back(child);
        }
    }
    m_first[n] = static_cast<uint32_t>(m_childByte.size());
    std::fill(std::begin(m_rootMove), std::end(m_rootMove), 0u);
    for (const auto& [byte, child] : trie[0].children) m_rootMove[byte] = child;
}

// Failure links and best words, breadth first: a state's failure is shallower than it.
std::vector<uint32_t> SensitiveWordMatcher::linkFailures(const std::vector<BuildNode>& trie) {
    const size_t n = trie.size();
    m_fail.assign(n, 0);
    m_bestWord.assign(n, kNone);
    m_bestWord[0] = trie[0].word;
    // Set before the first call of next() below, which looks here for a row.
    m_continuationRow.assign(n, kNone);
    std::vector<uint32_t> order;
    order.reserve(n);
    // Depth-one states keep the root as their failure. Through the loop below they would get
    // next(0, byte), which is the state itself, and next() would never leave it.
    for (const auto& [byte, child] : trie[0].children) {
        order.push_back(child);
        m_bestWord[child] = trie[child].word;
    }
    for (size_t at = 0; at < order.size(); ++at) {
        const uint32_t s = order[at];
        for (const auto& [byte, child] : trie[s].children) {
            m_fail[child] = next(m_fail[s], byte);
            // For the list "bc", "abc", state abc fails to state bc, so its best word is min(1, 0)
            // = 0: reaching the end of "abc" also reports "bc".
            m_bestWord[child] = std::min(trie[child].word, m_bestWord[m_fail[child]]);
            order.push_back(child);
        }
    }
    return order;
}

// Breadth first, so that a row's failures, all shallower, already move through their own rows.
void SensitiveWordMatcher::makeContinuationRows(const std::vector<uint32_t>& breadthFirst) {
    for (const uint32_t s : breadthFirst) {
        const uint32_t begin = m_first[s];
        const uint32_t end = m_first[s + 1];
        if (end - begin < kRowMinChildren) continue;
        // The children are sorted by byte: all are continuation bytes when the first and last are.
        if ((m_childByte[begin] & 0xC0) != 0x80 || (m_childByte[end - 1] & 0xC0) != 0x80) continue;
        std::vector<uint32_t> row(kRowWidth);
        for (size_t low = 0; low < kRowWidth; ++low) row[low] = next(s, static_cast<unsigned char>(0x80 | low));
        // Assigned only after the row is filled; otherwise next(s, ...) above would read the row
        // being made.
        m_continuationRow[s] = static_cast<uint32_t>(m_rowMoves.size() / kRowWidth);
        m_rowMoves.insert(m_rowMoves.end(), row.begin(), row.end());
    }
}

// Ends because each failure is shallower, down to the root, whose table has a move for every byte
// (0 where no word starts).
uint32_t SensitiveWordMatcher::next(uint32_t state, unsigned char byte) const {
    const bool continuation = (byte & 0xC0) == 0x80;
    while (state != 0) {
        if (continuation && m_continuationRow[state] != kNone)
            return m_rowMoves[m_continuationRow[state] * kRowWidth + (byte & 0x3F)];
        const auto begin = m_childByte.begin() + m_first[state];
        const auto end = m_childByte.begin() + m_first[state + 1];
        const auto found = std::lower_bound(begin, end, byte);
        if (found != end && *found == byte) return m_childState[static_cast<size_t>(found - m_childByte.begin())];
        state = m_fail[state];
    }
    return m_rootMove[byte];
}

// With the list "b", "ab" and the text "xab", the last byte reaches state ab, whose best word is
// 0; bestEnd is 3, so the match is word 0 at position 2, length 1.
std::optional<SensitiveWordMatcher::Match> SensitiveWordMatcher::firstListedMatch(std::string_view text) const {
    if (empty()) return std::nullopt;
    uint32_t state = 0;
    uint32_t best = kNone;
    size_t bestEnd = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        state = next(state, static_cast<unsigned char>(text[i]));
        // The first end of a word is its first occurrence, so a later end of the same word
        // never replaces it.
        if (m_bestWord[state] < best) {
            best = m_bestWord[state];
            bestEnd = i + 1;
            if (best == 0) break;
        }
    }
    if (best == kNone) return std::nullopt;
    return Match{best, bestEnd - m_wordLength[best], m_wordLength[best]};
}
