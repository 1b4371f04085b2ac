#pragma once
// The packets of a sender that did not fit its running stream, kept as the possible start
// of a new numbering (the sender restarted). Forged and stray packets land here too, mixed
// with the real ones, so a new numbering is recognised as a chain of packets that follow one
// another (numbers and times moving forward in small steps), wherever the others fall.
//
// UDP thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

class CBuffer;

class CRestartCandidates {
public:
    // At most this many are kept: the oldest goes first.
    static constexpr size_t kMaxHeld = 64;
    // A packet follows another of its stream at most this many numbers and ms after it.
    static constexpr uint32_t kMaxSeqStep = 50;
    static constexpr int32_t kMaxTimeStep = 5000;

    CRestartCandidates() = default;
    ~CRestartCandidates();
    CRestartCandidates(const CRestartCandidates&) = delete;
    CRestartCandidates& operator=(const CRestartCandidates&) = delete;

    void Add(const uint8_t* data, size_t length);
    void Clear();
    size_t Size() const { return m_Held.size(); }

    // The newest chain of at least `minimum` packets, oldest first, with the newest chain of
    // the other stream after it; the packets leave the set (which is then emptied). Empty
    // when there is no such chain.
    std::vector<CBuffer*> TakeNewStart(size_t minimum);

private:
    // The chain ending at m_Held[end], as indexes, newest first.
    std::vector<size_t> ChainEndingAt(size_t end) const;

    std::vector<CBuffer*> m_Held;  // oldest first
};
