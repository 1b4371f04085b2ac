/*
 * Holds copies of packets that may begin a new numbering and picks a plausible run out of them.
 * Add fills the set in arrival order, and TakeNewStart searches it backwards for chains in which
 * each packet follows the one before.
 */
#include "media/socket/CRestartCandidates.h"

#include "base/CBuffer.h"
#include "media/socket/UDPHead.h"

#include <algorithm>

using namespace udp;

namespace {

// These readers use the first 12 bytes unchecked, so shorter packets must not be added.
uint32_t TimeOf(const CBuffer* b) { return Get32(b->GetBuffer() + 4); }
uint32_t SeqOf(const CBuffer* b) { return Get32(b->GetBuffer() + 8); }
bool IsAlternate(const CBuffer* b) {
    const uint16_t command = Get16(b->GetBuffer() + 2);
    return command == AV_UDP_SEND_P2S_AUDIO_EX || command == AV_UDP_SEND_P2S_AUDIO_FEC_EX;
}

bool Follows(const CBuffer* later, const CBuffer* earlier) {
    // The signed difference survives a wrap of the time: 100 after 4294967196 is a step of 200.
    // Sequence numbers get no such treatment, and equal ones pass.
    const int32_t step = static_cast<int32_t>(TimeOf(later) - TimeOf(earlier));
    return IsAlternate(later) == IsAlternate(earlier) && SeqOf(later) >= SeqOf(earlier) &&
           SeqOf(later) - SeqOf(earlier) <= CRestartCandidates::kMaxSeqStep && step >= 0 &&
           step <= CRestartCandidates::kMaxTimeStep;
}

}  // namespace

CRestartCandidates::~CRestartCandidates() { Clear(); }

void CRestartCandidates::Add(const uint8_t* data, size_t length) {
    if (m_Held.size() >= kMaxHeld) {
        delete m_Held.front();
        m_Held.erase(m_Held.begin());
    }
    m_Held.push_back(new CBuffer(data, static_cast<uint32_t>(length)));
}

void CRestartCandidates::Clear() {
    for (CBuffer* b : m_Held) delete b;
    m_Held.clear();
}

// Each candidate is compared with the last one taken, so strays are skipped. For numbers 10, 900,
// 11 with close times, the walk from 11 passes over 900 and takes 10.
std::vector<size_t> CRestartCandidates::ChainEndingAt(size_t end) const {
    std::vector<size_t> chain{end};
    for (size_t i = end; i-- > 0;)
        if (Follows(m_Held[chain.back()], m_Held[i])) chain.push_back(i);
    return chain;
}

// The minimum must be at least 1, as the chain's front is read. Without a long enough chain the
// held packets stay.
std::vector<CBuffer*> CRestartCandidates::TakeNewStart(size_t minimum) {
    std::vector<size_t> chain;
    for (size_t end = m_Held.size(); end-- > 0 && chain.size() < minimum;) chain = ChainEndingAt(end);
    if (chain.size() < minimum) return {};
    std::reverse(chain.begin(), chain.end());
    // The other stream of the sender restarted with it.
    const bool alternate = IsAlternate(m_Held[chain.front()]);
    for (size_t end = m_Held.size(); end-- > 0;) {
        if (IsAlternate(m_Held[end]) == alternate) continue;
        std::vector<size_t> other = ChainEndingAt(end);
        // The other stream's chain is accepted at any length, even a single packet.
        chain.insert(chain.end(), other.rbegin(), other.rend());
        break;
    }
    std::vector<CBuffer*> start;
    for (size_t i : chain) {
        start.push_back(m_Held[i]);
        // Ownership passes to the caller, and the null keeps Clear from deleting the packet.
        m_Held[i] = nullptr;
    }
    Clear();
    return start;
}
