/*
 * Holds one user's received packets until they are due, repairs losses and hands finished units to
 * the sink. There are two lists, one for the alternate audio commands and one for the rest, each
 * ordered by sequence number and packet index and each with its own last played key, gap mark and
 * open requests. InsertPacket checks a packet against the media clock, the played key and its
 * neighbours before Store sorts it in. Process then moves the clock, repeats and makes requests,
 * rebuilds from parity and plays, while NextWorkDelay foretells when that is next needed. They
 * share these lists without a lock, so they have to run on one thread.
 */
#include "media/socket/CUDPUser.h"

#include "base/CBuffer.h"
#include "media/socket/CUDPSocket.h"
#include "media/util/AVUtil.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace udp;

namespace {

// These readers take fields straight from the stored bytes without a length check, so a packet in
// a list must hold at least 20 bytes: the last field starts at 16 and is 4 long.
uint16_t CommandOf(const CBuffer* b) { return Get16(b->GetBuffer() + 2); }
uint32_t TimeOf(const CBuffer* b) { return Get32(b->GetBuffer() + 4); }
uint32_t SeqOf(const CBuffer* b) { return Get32(b->GetBuffer() + 8); }
uint32_t CountOf(const CBuffer* b) { return Get32(b->GetBuffer() + 12); }
uint32_t IndexOf(const CBuffer* b) { return Get32(b->GetBuffer() + 16); }
uint32_t LengthOf(const CBuffer* b) { return b->GetBufferLen(); }
bool IsParity(uint16_t command) {
    return command == AV_UDP_SEND_P2S_AUDIO_FEC || command == AV_UDP_SEND_P2S_AUDIO_FEC_EX;
}
// Decides which of the two lists, keys, marks and request tables a packet belongs to. Video and
// plain audio share the first one.
bool IsAlternate(uint16_t command) {
    return command == AV_UDP_SEND_P2S_AUDIO_EX || command == AV_UDP_SEND_P2S_AUDIO_FEC_EX;
}

// The lists hold untyped pointers and own the buffers behind them, so emptying a list has to
// delete each one.
void FreeAll(CMyPtrList& list) {
    while (!list.IsEmpty()) delete static_cast<CBuffer*>(list.RemoveHead());
}

}  // namespace

CUDPUser::CUDPUser(uint32_t user, bool bVideoOpen, bool bAudioOpen, CUDPSocket* pOwner)
    : m_bVideoOpen(bVideoOpen), m_bAudioOpen(bAudioOpen), m_dwUserID(user), m_pOwner(pOwner) {}

CUDPUser::~CUDPUser() {
    FreeAll(m_ListA);
    FreeAll(m_ListB);
}

// Ties a sender's time stamp to the local tick of this moment. From then on Process moves the
// media clock by local time, so stamps are compared with it and not with local ticks.
void CUDPUser::StartClock(uint32_t time) {
    m_bClockStarted = true;
    m_dwClockBase = AVGetTickCount();
    m_dwClock = time;
    m_dwLastStreamTick = m_dwClockBase;
}

// Compares time, then sequence number, then index; the packet the key names counts as late itself.
// This is a plain unsigned order, unlike the signed distances used against the clock.
bool CUDPUser::IsLate(const UDPHead& h, const Key& key) {
    if (h.dwTime != key.time) return h.dwTime < key.time;
    if (h.dwSeq != key.seq) return h.dwSeq < key.seq;
    return h.dwPackIndex <= key.index;
}

void CUDPUser::ResetList(bool alternate) {
    FreeAll(alternate ? m_ListB : m_ListA);
    (alternate ? m_MarkB : m_MarkA) = Key{};
    (alternate ? m_ReSendB : m_ReSendA).clear();
    // The highest number asked for is shared by both tables, so it can go back to 0 only when
    // neither has a request left.
    if (m_ReSendA.empty() && m_ReSendB.empty()) m_dwMaxMissSeq = 0;
}

// ---- entry -----------------------------------------------------------------------------

void CUDPUser::InsertPacket(const uint8_t* data, size_t length, const UDPHead& h) {
    // Counts packets in ten slots by the last digit of their number. Relaxed order is enough, as
    // the count guards no other data.
    m_nStat2[h.dwSeq % 10].fetch_add(1, std::memory_order_relaxed);
    const bool alternate = IsAlternate(h.wCommandID);
    CMyPtrList& list = alternate ? m_ListB : m_ListA;
    const Key& key = alternate ? m_KeyB : m_KeyA;
    // Before the clock runs there is nothing to judge a time stamp by, so only the played key is
    // tested. Store starts the clock with the first packet it takes.
    if (m_bClockStarted) {
        switch (Judge(h, list, key)) {
            case Fit::Late:
                AVTrace("AddAVData time is long %d %d %d %d %d %d\r\n", m_dwUserID, h.dwTime, h.dwSeq, h.dwPackIndex,
                        key.time, key.seq);
                return;
            case Fit::Implausible: HoldForRestart(data, length, h); return;
            case Fit::Plausible: break;
        }
        // Being a copy is enough to refuse a video packet. For audio it only weighs in
        // FitsNeighbours, when there is a disagreement to settle.
        const bool videoCopy = h.wCommandID == AV_UDP_SEND_P2S_VIDEO && m_Seen.IsCopy(data, length, h);
        if (videoCopy || !FitsNeighbours(data, length, h, list, key)) {
            m_pOwner->CountImplausible();
            AVTrace("inconsistent av packet %d %d %d %d %d\r\n", m_dwUserID, h.wCommandID, h.dwTime, h.dwSeq,
                    h.dwPackIndex);
            return;
        }
        // The running stream goes on: what was kept aside was forged or stray.
        m_dwLastStreamTick = AVGetTickCount();
        m_Held.Clear();
    } else if (IsLate(h, key)) {
        return;
    }
    // Only packets that passed the tests are remembered, so a refused one can't make a later
    // packet look like a copy.
    m_Seen.Remember(data, length, h);
    Store(data, length, h);
}

CUDPUser::Fit CUDPUser::Judge(const UDPHead& h, const CMyPtrList& list, const Key& key) const {
    // The signed difference stays right when the stamps wrap. Positive means ahead of the clock,
    // and the two directions have separate limits.
    const int32_t ahead = static_cast<int32_t>(h.dwTime - m_dwClock);
    if (ahead > kAheadWindow || ahead < -kBehindWindow) return Fit::Implausible;
    // An all-zero key means nothing has been played yet, so no number can count as already played.
    const bool played = key.seq != 0 || key.time != 0;
    if (played && h.dwSeq <= key.seq) {
        // A number already played: late when its time is not newer than what was played,
        // a replay (or a restarted numbering) otherwise.
        return static_cast<int32_t>(h.dwTime - key.time) > 0 ? Fit::Implausible : Fit::Late;
    }
    // The newest known number is the list's tail or the last one played, whichever is higher. A
    // number up to kSeqWindow above it passes, and a larger jump is implausible. With no known
    // number any jump passes.
    uint32_t newest = key.seq;
    if (!list.IsEmpty()) newest = std::max(newest, SeqOf(static_cast<const CBuffer*>(list.GetTail())));
    if (newest != 0 && h.dwSeq > newest && h.dwSeq - newest > kSeqWindow) return Fit::Implausible;
    return Fit::Plausible;
}

namespace {

// Signed distance between two wrapping counters: from 0xFFFFFFFB to 5 is 10, and the other way
// round is -10.
int32_t Since(uint32_t later, uint32_t earlier) { return static_cast<int32_t>(later - earlier); }

}  // namespace

// Settles a conflict between a new packet and stored units. Either the packet is refused and the
// list stays as it was, or the units that disagree with it are removed and it may be stored.
bool CUDPUser::FitsNeighbours(const uint8_t* data, size_t length, const UDPHead& h, CMyPtrList& list, const Key& key) {
    std::vector<uint32_t> against;
    if (!FindDisagreements(h, list, key, against)) return false;
    if (against.empty()) return true;
    // They give way when stamped far ahead of the clock, or when they copy another packet,
    // unless the packet itself does.
    const bool ahead = Since(h.dwTime, m_dwClock) > kConflictLead;
    const bool copy = m_Seen.IsCopy(data, length, h);
    // A unit gives way only if that holds for each of its stored packets; one that is neither far
    // ahead nor a copy saves the whole unit, and the new packet is refused.
    const auto givesWay = [&](uint32_t seq) {
        CMyPtrList::POSITION at = list.GetHeadPosition();
        while (at != nullptr) {
            const auto* e = static_cast<const CBuffer*>(list.GetNext(at));
            if (SeqOf(e) != seq) continue;
            UDPHead head;
            UDPHead::Read(e->GetBuffer(), LengthOf(e), head);
            const bool farAhead = !ahead && Since(head.dwTime, m_dwClock) > kConflictLead;
            if (!farAhead && (copy || !m_Seen.IsCopy(e->GetBuffer(), LengthOf(e), head))) return false;
        }
        return true;
    };
    // The units are all tested before the first is dropped, so a refused packet never costs stored
    // data.
    if (!std::all_of(against.begin(), against.end(), givesWay)) return false;
    for (uint32_t seq : against) DropUnit(list, seq);
    return true;
}

// False means the packet contradicts what was already played, which can't be taken back, so it has
// to go. True leaves the numbers of the stored units that contradict it in `against`, empty if
// there are none.
bool CUDPUser::FindDisagreements(const UDPHead& h, const CMyPtrList& list, const Key& key,
                                 std::vector<uint32_t>& against) const {
    // Two units of one command with different numbers are expected to be at least kSameKindGap
    // apart in time; closer stamps mean one of them is wrong.
    const auto near = [](uint32_t a, uint32_t b) { return std::abs(Since(a, b)) < kSameKindGap; };
    const bool played = key.seq != 0 || key.time != 0;
    if (played && key.command == h.wCommandID && key.seq != h.dwSeq && near(key.time, h.dwTime)) return false;
    const CBuffer *lower = nullptr, *higher = nullptr;
    // Walking from the newest packet down, the first lower number met is the nearest below, while
    // `higher` is overwritten until it holds the nearest above.
    CMyPtrList::POSITION position = list.GetTailPosition();
    while (position != nullptr) {
        const auto* e = static_cast<const CBuffer*>(list.GetPrev(position));
        const uint32_t seq = SeqOf(e);
        if (seq == h.dwSeq) {
            // Packets of one unit share time, packet count and command. One that differs in any of
            // them can't belong to the same unit.
            if (TimeOf(e) != h.dwTime || CountOf(e) != h.dwPackCount || CommandOf(e) != h.wCommandID)
                against.push_back(seq);
            continue;
        }
        if (CommandOf(e) == h.wCommandID && near(TimeOf(e), h.dwTime)) against.push_back(seq);
        if (seq > h.dwSeq)
            higher = e;
        else if (lower == nullptr)
            lower = e;
    }
    // With no lower packet in the list, the last played one takes the place of the lower
    // neighbour. Time may run backwards between neighbours by up to kOrderSlack.
    if (lower == nullptr && played && Since(h.dwTime, key.time) < -kOrderSlack) return false;
    if (lower != nullptr && Since(h.dwTime, TimeOf(lower)) < -kOrderSlack) against.push_back(SeqOf(lower));
    if (higher != nullptr && Since(TimeOf(higher), h.dwTime) < -kOrderSlack) against.push_back(SeqOf(higher));
    // A unit can be listed several times, once for each packet or rule. Removing repeats makes
    // DropUnit run and count once for it.
    std::sort(against.begin(), against.end());
    against.erase(std::unique(against.begin(), against.end()), against.end());
    return true;
}

void CUDPUser::DropUnit(CMyPtrList& list, uint32_t seq) {
    CMyPtrList::POSITION position = list.GetHeadPosition();
    while (position != nullptr) {
        // GetNext moves `position` on, so the node's own place is kept for RemoveAt and the walk
        // goes on from one that still exists.
        const CMyPtrList::POSITION at = position;
        auto* e = static_cast<CBuffer*>(list.GetNext(position));
        if (SeqOf(e) != seq) continue;
        list.RemoveAt(at);
        delete e;
    }
    m_pOwner->CountImplausible();
    AVTrace("implausible unit time %d %d\r\n", m_dwUserID, seq);
}

void CUDPUser::HoldForRestart(const uint8_t* data, size_t length, const UDPHead& h) {
    m_pOwner->CountImplausible();
    AVTrace("implausible av packet %d %d %d %d %d\r\n", m_dwUserID, h.wCommandID, h.dwTime, h.dwSeq, m_dwClock);
    // The packet is kept aside because a sender that restarted its numbering looks just like this.
    // TryRestart decides once enough of them have come.
    m_Held.Add(data, length);
    TryRestart();
}

void CUDPUser::TryRestart() {
    // Both conditions are needed: enough packets kept aside, and no accepted packet for
    // kRestartQuiet. As long as the old stream runs, it keeps its place.
    if (m_Held.Size() < kRestartPackets || AVGetTickCount() - m_dwLastStreamTick < kRestartQuiet) return;
    const std::vector<CBuffer*> start = m_Held.TakeNewStart(kRestartPackets);
    if (start.empty()) return;
    // The sender restarted its numbering: what is kept belongs to the old one.
    ResetList(false);
    ResetList(true);
    // The old keys must go as well, or the lower numbers of the new stream would be judged as
    // already played.
    m_KeyA = Key{};
    m_KeyB = Key{};
    StartClock(TimeOf(start.front()));
    AVTrace("init av time new %d %d %d %d %d %d \r\n", m_dwUserID, TimeOf(start.front()), SeqOf(start.front()),
            IndexOf(start.front()), m_dwClock, 0);
    // Store makes its own copy, so the buffers taken from m_Held are deleted here whether or not
    // their head could be read.
    for (CBuffer* b : start) {
        UDPHead head;
        if (UDPHead::Read(b->GetBuffer(), b->GetBufferLen(), head)) Store(b->GetBuffer(), b->GetBufferLen(), head);
        delete b;
    }
}

void CUDPUser::Store(const uint8_t* data, size_t length, const UDPHead& h) {
    const bool alternate = IsAlternate(h.wCommandID);
    CMyPtrList& list = alternate ? m_ListB : m_ListA;
    // Keeps the list bounded: beyond the limit the oldest packet is given up for the new one.
    if (list.GetCount() > kMaxListPackets) delete static_cast<CBuffer*>(list.RemoveHead());
    const auto copy = [&] { return new CBuffer(data, static_cast<uint32_t>(length)); };

    if (list.IsEmpty()) {
        // When both lists have run empty, the clock is set again to the arriving packet's stamp.
        // That packet then waits the full play delay from now, however long the pause was.
        if (m_ListA.IsEmpty() && m_ListB.IsEmpty()) {
            StartClock(h.dwTime);
            AVTrace("init av time %d %d %d %d %d %d \r\n", m_dwUserID, h.dwTime, h.dwSeq, h.dwPackIndex, m_dwClock, 0);
        }
        list.AddTail(copy());
    } else {
        bool stored = false;
        // The search starts at the tail because packets mostly come in order, which makes the
        // first comparison enough.
        CMyPtrList::POSITION position = list.GetTailPosition();
        while (position != nullptr && !stored) {
            const CMyPtrList::POSITION at = position;
            const auto* e = static_cast<const CBuffer*>(list.GetPrev(position));
            const uint32_t seq = SeqOf(e);
            // With 10/0, 10/2 and 11/0 stored, packet 10/1 passes 11/0 and 10/2 and is put after
            // 10/0.
            if (h.dwSeq > seq || (h.dwSeq == seq && h.dwPackIndex > IndexOf(e))) {
                list.InsertAfter(at, copy());
                stored = true;
            } else if (h.dwSeq == seq && h.dwPackIndex == IndexOf(e)) {
                // The first copy of a packet wins; a second one with the same number and index is
                // not stored.
                AVTrace("insert have %d %d %d %d \r\n", m_dwUserID, h.dwSeq, h.dwPackIndex, h.dwTime);
                return;
            }
        }
        // Older than every kept packet yet after what was played: a reordered packet of the
        // oldest unit, which belongs at the head.
        if (!stored) list.AddHead(copy());
    }
    // Parity switches recovery on until a search finds none. The dirty flag is set for any new
    // packet, since data as well as parity can complete a group.
    if (IsParity(h.wCommandID)) m_bHasFec = true;
    m_bFecDirty = true;
}

// Takes the request this packet answers out of the table. Returns 1 if there was one, so the
// caller can correct its counts, and 0 otherwise.
int CUDPUser::RemoveReSend(const UDPHead& h) {
    std::vector<UDPResendEntry>& resend = IsAlternate(h.wCommandID) ? m_ReSendB : m_ReSendA;
    for (size_t i = resend.size(); i-- > 0;) {
        // A copy, not a reference, because erase and insert below move the entries.
        const UDPResendEntry entry = resend[i];
        if (entry.dwSeq != h.dwSeq) continue;
        // A count of 0 stands for a whole unit of unknown size. If packet 1 of 3 arrives, the
        // entry becomes requests for packets 2 and 0; for a unit of one packet it just disappears.
        if (entry.dwPackCount == 0 && h.dwPackCount != 0) {
            // A whole unit was asked for; now its size is known: ask for the other packets.
            std::vector<UDPResendEntry> narrowed;
            for (uint32_t index = h.dwPackCount; index-- > 0;) {
                if (index == h.dwPackIndex) continue;
                // The copied entry keeps its tick, so the narrower requests are repeated when the
                // original would have been.
                UDPResendEntry part = entry;
                part.dwPackCount = h.dwPackCount;
                part.dwPackIndex = index;
                narrowed.push_back(part);
            }
            AVTrace("delete ReSendBuffer %d %d %d %d %d\r\n", m_dwUserID, h.dwSeq, h.dwPackCount, h.dwPackIndex, 0);
            resend.erase(resend.begin() + static_cast<long>(i));
            resend.insert(resend.begin() + static_cast<long>(i), narrowed.begin(), narrowed.end());
            return 1;
        }
        if (entry.dwPackIndex == h.dwPackIndex) {
            AVTrace("delete ReSendBuffer %d %d %d %d %d\r\n", m_dwUserID, h.dwSeq, h.dwPackCount, h.dwPackIndex, 1);
            resend.erase(resend.begin() + static_cast<long>(i));
            return 1;
        }
    }
    return 0;
}

// ---- the pass --------------------------------------------------------------------------

void CUDPUser::Process(uint32_t now) {
    // A second pass in the same millisecond has no time to add and would find nothing newly due.
    // Nothing runs before the first packet has started the clock.
    if (!m_bClockStarted || now == m_dwLastPassTick || now == m_dwClockBase) return;
    m_dwNow = now;
    m_dwLastPassTick = now;
    // Moves the media clock by the local time gone by: with base 1000 and clock 50000, a pass at
    // 1020 makes it 50020. The base has to follow, or the same span would be added again.
    m_dwClock += now - m_dwClockBase;
    m_dwClockBase = now;
    // Tried here too, because the quiet time can run out without another packet arriving.
    if (m_Held.Size() > 0) TryRestart();
    if (now - m_dwLastReSendCheck >= kRecheckPeriod) {
        m_dwLastReSendCheck = now;
        CheckMultiReSendBuffer(m_ReSendA, m_ListA, m_KeyA);
        CheckMultiReSendBuffer(m_ReSendB, m_ListB, m_KeyB);
    }
    // Runs before recovery, so a packet may be both asked for and rebuilt in one pass; RecoverFec
    // then takes the request and its count back.
    const int requested = FindGaps(m_ListA, m_MarkA, false) + FindGaps(m_ListB, m_MarkB, true);
    if (requested > 0) m_pOwner->AddCounts(requested, requested);
    // Comes before play-out so that a rebuilt packet can still be played in this pass.
    if (m_pOwner->IsFecOn() && m_bHasFec && now - m_dwLastFecTick >= kFecPeriod) {
        m_dwLastFecTick = now;
        m_bFecDirty = false;
        RecoverFec();
    }
    for (CMyPtrList* list : {&m_ListA, &m_ListB}) {
        Key& key = list == &m_ListA ? m_KeyA : m_KeyB;
        // GetUnit gives -1 when nothing is due, 0 when it dropped a unit and otherwise the number
        // of packets left in m_Unit. The loop goes on past 0, so one bad unit does not hold up the
        // units behind it.
        for (int n; (n = GetUnit(*list, key)) != -1;)
            if (n > 0) WorkAVDataBuffer(n);
    }
}

uint32_t CUDPUser::NextWorkDelay(uint32_t now) const {
    if (!m_bClockStarted) return kNoWork;
    // Works out where the clock would stand at `now` without moving it; only Process changes the
    // clock.
    const uint32_t clock = m_dwClock + (now - m_dwClockBase);
    int64_t delay = kNoWork;
    // Keeps the smallest of the times offered. Something overdue counts as 0, not as a negative
    // delay.
    const auto atLocal = [&](int32_t ms) { delay = std::min<int64_t>(delay, std::max(ms, 0)); };
    const auto atMedia = [&](uint32_t time) { atLocal(Since(time, clock)); };
    for (const CMyPtrList* list : {&m_ListA, &m_ListB}) {
        if (list->IsEmpty()) continue;
        atMedia(PlayTime(*list));
        uint32_t gap = 0;
        if (GapTime(*list, list == &m_ListA ? m_MarkA : m_MarkB, gap)) atMedia(gap);
    }
    // CheckMultiReSendBuffer makes a request again once more than the interval has passed,
    // looking at most every kRecheckPeriod; requests for what can no longer play are dropped.
    bool asked = false;
    uint32_t oldest = now;
    for (const bool alternate : {false, true}) {
        const uint32_t done = PlayedSeq(alternate ? m_ListB : m_ListA, alternate ? m_KeyB : m_KeyA);
        for (const UDPResendEntry& entry : alternate ? m_ReSendB : m_ReSendA) {
            // Process will drop such a request without sending it, so it must not wake the loop.
            if (entry.dwSeq <= done) continue;
            if (!asked || Since(entry.dwTick, oldest) < 0) oldest = entry.dwTick;
            asked = true;
        }
    }
    // Both conditions must be met, so the later one counts. The added 1 matches the strict test:
    // with an interval of 60, a request made at 1000 is still skipped at 1060 and repeated at
    // 1061.
    if (asked)
        atLocal(std::max(Since(m_dwLastReSendCheck + kRecheckPeriod, now), Since(oldest + RepeatInterval() + 1, now)));
    // Without new packets a further search would find nothing more, so recovery asks for a pass
    // only while the dirty flag is set.
    if (m_bFecDirty && m_bHasFec && m_pOwner->IsFecOn()) atLocal(Since(m_dwLastFecTick + kFecPeriod, now));
    if (m_Held.Size() >= kRestartPackets) atLocal(Since(m_dwLastStreamTick + kRestartQuiet, now));
    return static_cast<uint32_t>(delay);
}

// Needs a list that is not empty. Gives the media time at which GetUnit will act on the head,
// either to play it or to drop it as a stray.
uint32_t CUDPUser::PlayTime(const CMyPtrList& list) const {
    const uint32_t delay = static_cast<uint32_t>(m_pOwner->GetPlayDelay());
    const auto* head = static_cast<const CBuffer*>(list.GetHead());
    uint32_t time = TimeOf(head);
    // The next unit pushes out a head stamped more than kOrderSlack after it once it is due.
    CMyPtrList::POSITION position = list.GetHeadPosition();
    while (position != nullptr) {
        const auto* p = static_cast<const CBuffer*>(list.GetNext(position));
        // Skips the head's own unit. The first packet of another unit decides, as in
        // DropStrayHead, so both agree on when the head goes.
        if (SeqOf(p) == SeqOf(head)) continue;
        if (Since(TimeOf(head), TimeOf(p)) > kOrderSlack) time = TimeOf(p);
        break;
    }
    return time + delay;
}

// Foretells when FindGaps will have something to ask for, without asking. Returns false if the
// packets it looks at leave no gap; `time` is then not meaningful.
bool CUDPUser::GapTime(const CMyPtrList& list, const Key& mark, uint32_t& time) const {
    // The clock of the last pass is meant here, not the present one: packets old enough at that
    // time were already scanned by FindGaps.
    const uint32_t clock = m_dwClock;
    bool found = false;
    const auto before = [&mark](const CBuffer* p) {
        return SeqOf(p) < mark.seq || (SeqOf(p) == mark.seq && IndexOf(p) < mark.index);
    };
    // Whether `newer` is the packet right after `older` (FindGaps asks for nothing between).
    const auto follows = [](const CBuffer* older, const CBuffer* newer) {
        if (SeqOf(newer) == SeqOf(older)) return IndexOf(newer) <= IndexOf(older) + 1;
        // Between units nothing is missing only if the numbers are adjacent, the newer packet
        // opens its unit and the older one closes its own.
        return SeqOf(newer) == SeqOf(older) + 1 && (CountOf(newer) <= 1 || IndexOf(newer) == 0) &&
               IndexOf(older) + 1 >= CountOf(older);
    };
    // From the newest packet back to the first one old enough, which the last pass scanned.
    CMyPtrList::POSITION position = list.GetTailPosition();
    const CBuffer* newer = nullptr;
    while (position != nullptr) {
        const auto* cur = static_cast<const CBuffer*>(list.GetPrev(position));
        if (newer != nullptr) {
            if (Since(clock, TimeOf(newer)) >= static_cast<int32_t>(kGapAge)) break;
            if (before(cur)) break;
            if (!follows(cur, newer)) {
                // A gap can be asked for once the packet after it is kGapAge old. With several
                // gaps the earliest such time is kept.
                const uint32_t at = TimeOf(newer) + kGapAge;
                if (!found || Since(at, time) < 0) time = at;
                found = true;
            }
        }
        newer = cur;
    }
    return found;
}

// Walks from new to old and asks for what is missing between neighbouring packets. Packets younger
// than kGapAge are passed over, since what is missing before them may merely be late. The mark is
// where the previous scan began, so older gaps are not asked for twice.
int CUDPUser::FindGaps(CMyPtrList& list, Key& mark, bool alternate) {
    int made = 0;
    const CBuffer* next = nullptr;
    Key newMark;
    // The comparison is strict, so the marked packet itself is still visited and serves as the
    // lower neighbour of the first gap above it.
    const auto before = [&mark](const CBuffer* p) {
        return SeqOf(p) < mark.seq || (SeqOf(p) == mark.seq && IndexOf(p) < mark.index);
    };
    // One request unless the pass has made its nine.
    const auto request = [&](const CBuffer& base, uint32_t seq, uint32_t count, uint32_t index) {
        if (made >= kMaxRequestsPerPass) return false;
        CheckReSendBuffer(base, alternate, seq, count, index);
        ++made;
        return true;
    };
    // The packets missing at the start of `unit`'s unit, before its index.
    const auto headOf = [&](const CBuffer* unit) {
        const uint32_t count = CountOf(unit), index = IndexOf(unit);
        if (count <= 1) return true;
        for (uint32_t i = 0; i < index; ++i)
            if (!request(*unit, SeqOf(unit), count, i)) return false;
        return true;
    };
    CMyPtrList::POSITION position = list.GetTailPosition();
    while (position != nullptr && made < kMaxRequestsPerPass) {
        const auto* cur = static_cast<const CBuffer*>(list.GetPrev(position));
        if (next == nullptr) {
            if (static_cast<int32_t>(m_dwClock - TimeOf(cur)) < static_cast<int32_t>(kGapAge)) continue;
            if (before(cur)) break;
            // The newest packet that is old enough becomes the next mark and the upper end of the
            // first gap.
            newMark = {TimeOf(cur), SeqOf(cur), CountOf(cur), IndexOf(cur)};
            next = cur;
            continue;
        }
        if (before(cur)) break;
        const uint32_t cs = SeqOf(cur), ns = SeqOf(next);
        bool more = true;
        if (cs == ns) {
            for (uint32_t i = IndexOf(cur) + 1; more && i < IndexOf(next); ++i)
                more = request(*next, ns, CountOf(next), i);
        } else {
            // Between 10/0 and 13/1, both of two packets, this asks for 13/0, then 11 and 12 as
            // whole units, then 10/1.
            more = headOf(next);
            for (uint32_t s = cs + 1; more && s != ns; ++s) more = request(*next, s, 0, 0);
            for (uint32_t i = IndexOf(cur) + 1; more && i < CountOf(cur); ++i)
                more = request(*cur, cs, CountOf(cur), i);
        }
        next = cur;
    }
    // If no packet was old enough, nothing was scanned and the old mark has to stay.
    if (newMark.seq != 0) mark = newMark;
    return made;
}

// The entry starts from the head of a neighbouring packet, which supplies the fields not set here.
// A count of 0 asks for the whole unit, because its size is not known when none of it has arrived.
void CUDPUser::CheckReSendBuffer(const CBuffer& base, bool alternate, uint32_t seq, uint32_t count, uint32_t index) {
    UDPResendEntry entry;
    UDPResendEntry::Read(base.GetBuffer(), base.GetBufferLen(), entry);
    entry.bAlternate = alternate ? 1 : 0;
    entry.dwTick = m_dwNow;
    entry.dwSeq = seq;
    entry.dwPackCount = count;
    entry.dwPackIndex = index;
    (alternate ? m_ReSendB : m_ReSendA).push_back(entry);
    // Lets RecoverFec skip the table for a number higher than any that was asked for.
    if (seq > m_dwMaxMissSeq) m_dwMaxMissSeq = seq;
    m_pOwner->SendResendRequest(entry);
    AVTrace("%d CheckReSendBuffer %d %d %d %d\r\n", m_dwUserID, seq, count, index, alternate ? 1 : 0);
}

void CUDPUser::CheckMultiReSendBuffer(std::vector<UDPResendEntry>& resend, const CMyPtrList& list, const Key& key) {
    if (resend.empty()) return;
    const uint32_t done = PlayedSeq(list, key);
    // Requests that play-out has passed are removed first, so no datagram is spent on data that
    // could no longer be used.
    std::erase_if(resend, [done](const UDPResendEntry& e) { return e.dwSeq <= done; });
    const uint32_t interval = RepeatInterval();
    for (UDPResendEntry& entry : resend) {
        if (m_dwNow - entry.dwTick <= interval) continue;
        AVTrace("CheckMultiReSendBuffer %d %d %d %d %d %d\r\n", m_dwUserID, entry.dwSeq, entry.dwPackCount,
                entry.dwPackIndex, m_dwNow, interval);
        // The interval starts anew with each repeat. There is no limit on repeats: a request ends
        // when RemoveReSend finds its answer or play-out passes its number.
        entry.dwTick = m_dwNow;
        m_pOwner->SendResendRequest(entry);
    }
}

uint32_t CUDPUser::PlayedSeq(const CMyPtrList& list, const Key& key) {
    // Packets at or before the head, or of a unit already taken from the list, can no longer
    // be played.
    uint32_t done = key.seq;
    if (!list.IsEmpty()) done = std::max(done, SeqOf(static_cast<const CBuffer*>(list.GetHead())));
    return done;
}

// The longest of three: a quarter of the play delay, the round trip plus a margin, and a fixed
// least value. A delay of 800 ms alone gives 200. Asking again sooner than the round trip would
// repeat requests whose answer is still on its way.
uint32_t CUDPUser::RepeatInterval() const {
    const auto delay = static_cast<uint32_t>(std::max(m_pOwner->GetPlayDelay(), 0));
    const auto roundTrip = static_cast<uint32_t>(std::max(m_pOwner->GetRoundTrip(), 0));
    return std::max({delay / 4, roundTrip + kRepeatMargin, kMinRepeat});
}

// ---- play-out --------------------------------------------------------------------------

bool CUDPUser::IsDue(const CBuffer* packet, int delay) const {
    // A packet stamped 5000 with a delay of 300 is due once the clock reaches 5300. The signed
    // difference keeps a stamp ahead of the clock from looking long overdue.
    return static_cast<int32_t>(m_dwClock - TimeOf(packet)) >= delay;
}

// Needs a list that is not empty, and returns false once it has emptied it. The key moves to each
// parity packet removed, so its number counts as played.
bool CUDPUser::DropParityAtHead(CMyPtrList& list, Key& key) {
    while (IsParity(CommandOf(static_cast<const CBuffer*>(list.GetHead())))) {
        auto* parity = static_cast<CBuffer*>(list.RemoveHead());
        key = {TimeOf(parity), SeqOf(parity), CountOf(parity), IndexOf(parity), CommandOf(parity)};
        delete parity;
        // Must return here, because the loop condition reads the head again.
        if (list.IsEmpty()) return false;
    }
    return true;
}

// Returns 0 if the head's unit was dropped, so that Process tries the next one at once, and -1 if
// the head just has to wait.
int CUDPUser::DropStrayHead(CMyPtrList& list, const CBuffer* head, int delay) {
    // A unit stamped well after a unit numbered after it must not hold that one back:
    // when the next unit is due and stamped more than kOrderSlack ms before the head,
    // the head is a forged or stray one and goes. Within the slack the next one waits.
    CMyPtrList::POSITION position = list.GetHeadPosition();
    const CBuffer* next = nullptr;
    while (position != nullptr) {
        const auto* p = static_cast<const CBuffer*>(list.GetNext(position));
        if (SeqOf(p) != SeqOf(head)) {
            next = p;
            break;
        }
    }
    if (next == nullptr || !IsDue(next, delay) || Since(TimeOf(head), TimeOf(next)) <= kOrderSlack) return -1;
    // Copied before the loop, which deletes the packet `head` points to.
    const uint32_t seq = SeqOf(head);
    while (!list.IsEmpty() && SeqOf(static_cast<const CBuffer*>(list.GetHead())) == seq)
        delete static_cast<CBuffer*>(list.RemoveHead());
    m_pOwner->CountImplausible();
    AVTrace("implausible unit time %d %d\r\n", m_dwUserID, seq);
    return 0;
}

int CUDPUser::GetUnit(CMyPtrList& list, Key& key) {
    if (list.IsEmpty()) return -1;
    const int delay = m_pOwner->GetPlayDelay();
    // Parity stays in the list until it is due, because until then RecoverFec may still need it.
    if (IsDue(static_cast<const CBuffer*>(list.GetHead()), delay) && !DropParityAtHead(list, key)) return -1;
    const auto* head = static_cast<const CBuffer*>(list.GetHead());
    if (!IsDue(head, delay)) return DropStrayHead(list, head, delay);

    // A copy of the head's fields, since the packet may be deleted before they are last used.
    const Key taken{TimeOf(head), SeqOf(head), CountOf(head), IndexOf(head), CommandOf(head)};
    int n = 0;
    bool complete = true;
    // Takes off the whole unit, complete or not. Packets beyond kMaxUnitPackets, or with another
    // count than the first one's, are deleted and spoil the unit.
    while (!list.IsEmpty() && SeqOf(static_cast<const CBuffer*>(list.GetHead())) == taken.seq) {
        auto* packet = static_cast<CBuffer*>(list.RemoveHead());
        if (n < kMaxUnitPackets && CountOf(packet) == taken.count) {
            m_Unit[n++] = packet;
        } else {
            complete = false;
            delete packet;
        }
    }
    if (key.seq + 1 != taken.seq)
        AVTrace("miss avdata %d %d %d %d\r\n", m_dwUserID, key.seq + 1, taken.seq - key.seq - 1, taken.seq);
    // The key moves on even if the unit turns out incomplete, so packets of it that come later are
    // late and don't bring it back.
    key = taken;
    // Part of a unit is not passed on: the packets gathered are freed, and 0 tells Process to go
    // on.
    if (!complete || static_cast<uint32_t>(n) != taken.count) {
        for (int i = 0; i < n; ++i) delete m_Unit[i];
        AVTrace("lost middle buffer %d %d\r\n", taken.seq, n);
        return 0;
    }
    return n;
}

// Takes over the n packets GetUnit left in m_Unit and frees them at the end, with or without a
// sink.
void CUDPUser::WorkAVDataBuffer(int n) {
    const CBuffer* first = m_Unit[0];
    const uint16_t command = CommandOf(first);
    const uint32_t time = TimeOf(first);
    IAVSocketMessage* sink = m_pOwner->GetSink();
    if (command == AV_UDP_SEND_P2S_VIDEO) {
        size_t total = 0;
        // The sizes are added up first so that the buffer is sized once. This relies on video
        // packets being at least kMediaHeadLen long; a shorter one would make the subtraction
        // wrap.
        for (int i = 0; i < n; ++i) total += LengthOf(m_Unit[i]) - kMediaHeadLen;
        m_UnitBytes.resize(total);
        size_t at = 0;
        for (int i = 0; i < n; ++i) {
            const size_t part = LengthOf(m_Unit[i]) - kMediaHeadLen;
            std::memcpy(m_UnitBytes.data() + at, m_Unit[i]->GetBuffer() + kMediaHeadLen, part);
            at += part;
        }
        // The sink gets a pointer into m_UnitBytes, which the next video unit overwrites, so it
        // must be done with the bytes or have copied them when it returns.
        if (sink != nullptr)
            sink->OnAVData(m_dwUserID, AV_UDP_SEND_P2S_VIDEO, time, m_UnitBytes.data(), static_cast<int>(total));
    } else if (n == 1 && !IsParity(command)) {
        // Audio plays only as a unit of one packet, and the alternate commands are reported as
        // plain audio too. The pointer leads into the packet itself, which is freed right after
        // the call.
        if (sink != nullptr)
            sink->OnAVData(m_dwUserID, AV_UDP_SEND_P2S_AUDIO, time, first->GetBuffer() + kHeadLen,
                           static_cast<int>(LengthOf(first) - kHeadLen));
    }
    for (int i = 0; i < n; ++i) delete m_Unit[i];
}

// ---- parity recovery -------------------------------------------------------------------

namespace {

// The packets a parity packet protects, searched toward the head from its place: newest first,
// up to a data packet of another sequence number or the head (the oldest of them may be the
// next to play). Returns how many were found.
int FindProtected(CMyPtrList& list, CMyPtrList::POSITION inner, uint16_t dataCommand, const UDPFecPacket& fec,
                  const CBuffer* found[3]) {
    while (inner != nullptr) {
        const auto* packet = static_cast<const CBuffer*>(list.GetPrev(inner));
        // Packets of other commands, such as parity lying between the data, are passed over and
        // don't end the search.
        if (CommandOf(packet) != dataCommand) continue;
        const uint32_t seq = SeqOf(packet);
        const int k = seq == fec.dwSeq[0] ? 0 : seq == fec.dwSeq[1] ? 1 : seq == fec.dwSeq[2] ? 2 : -1;
        if (k < 0) break;
        if (found[k] == nullptr) found[k] = packet;
    }
    return (found[0] != nullptr) + (found[1] != nullptr) + (found[2] != nullptr);
}

// Every length must agree with what is at hand: the missing packet inside the parity's XOR
// bytes, the found ones exactly as protected.
bool LengthsAgree(const UDPFecPacket& fec, const CBuffer* const found[3], int missing) {
    const size_t length = fec.wLength[missing];
    // A length of 0 leaves nothing to rebuild, and one beyond the parity bytes would make
    // RebuildPacket read past their end.
    if (length < 1 || length > fec.nDataLen) return false;
    for (int k = 0; k < 3; ++k)
        if (found[k] != nullptr && LengthOf(found[k]) - kHeadLen != fec.wLength[k]) return false;
    return true;
}

// Where a rebuilt packet goes: after the first packet before the parity packet with a lower
// number, or at the head (null) when there is none. `present` tells a number already there.
CMyPtrList::POSITION InsertionPlace(CMyPtrList& list, CMyPtrList::POSITION place, uint32_t seq, bool* present) {
    *present = false;
    while (place != nullptr) {
        // GetPrev moves `place` on, so the packet's own position is kept for the caller to insert
        // after.
        const CMyPtrList::POSITION at = place;
        const auto* packet = static_cast<const CBuffer*>(list.GetPrev(place));
        if (SeqOf(packet) == seq) {
            *present = true;
            return place;
        }
        if (SeqOf(packet) < seq) return at;
    }
    return nullptr;
}

// The missing packet: the rebuilt head, then the parity bytes XORed with the packets found.
CBuffer* RebuildPacket(const UDPHead& rebuilt, const UDPFecPacket& fec, const CBuffer* const found[3], size_t length) {
    // XOR of all three payloads gave the parity, so taking the two known ones out leaves the
    // third: for bytes 1, 2 and 4 the parity is 7, and 7 ^ 1 ^ 4 is 2.
    auto* packet = new CBuffer(static_cast<uint32_t>(length + kHeadLen));
    packet->SetRange(0, static_cast<uint32_t>(length + kHeadLen));
    uint8_t* out = packet->GetBuffer();
    rebuilt.Write(out);
    std::memcpy(out + kHeadLen, fec.pData, length);
    for (int k = 0; k < 3; ++k) {
        const CBuffer* f = found[k];
        if (f == nullptr) continue;
        // A packet shorter than the missing one counts as if filled up with zeros, and of a longer
        // one only the first `length` bytes matter.
        const size_t common = std::min<size_t>(length, LengthOf(f) - kHeadLen);
        const uint8_t* in = f->GetBuffer() + kHeadLen;
        for (size_t i = 0; i < common; ++i) out[kHeadLen + i] ^= in[i];
    }
    return packet;
}

}  // namespace

// Walks the parity packets from new to old and rebuilds a data packet wherever exactly one of the
// three protected ones is missing. The result goes into the list like a received packet and is
// played by the same path.
void CUDPUser::RecoverFec() {
    // Only one list is searched in a pass: the alternate one if it holds anything, otherwise the
    // first.
    const bool alternate = !m_ListB.IsEmpty();
    CMyPtrList& list = alternate ? m_ListB : m_ListA;
    const uint16_t parityCommand = alternate ? AV_UDP_SEND_P2S_AUDIO_FEC_EX : AV_UDP_SEND_P2S_AUDIO_FEC;
    const uint16_t dataCommand = alternate ? AV_UDP_SEND_P2S_AUDIO_EX : AV_UDP_SEND_P2S_AUDIO;
    if (list.IsEmpty()) return;
    const Key& key = alternate ? m_KeyB : m_KeyA;

    bool metParity = false;
    CMyPtrList::POSITION position = list.GetTailPosition();
    while (position != nullptr) {
        const auto* parity = static_cast<const CBuffer*>(list.GetPrev(position));
        if (CommandOf(parity) != parityCommand) continue;
        metParity = true;
        UDPFecPacket fec;
        if (!ReadFecPacket(parity->GetBuffer(), LengthOf(parity), fec)) continue;
        // With a repeated number one place in `found` could never be filled, and the group would
        // wrongly look as if a packet were missing.
        if (fec.dwSeq[0] == fec.dwSeq[1] || fec.dwSeq[0] == fec.dwSeq[2] || fec.dwSeq[1] == fec.dwSeq[2]) continue;

        const CBuffer* found[3] = {};
        // Three found means nothing is lost, and with fewer than two the parity is not enough.
        if (FindProtected(list, position, dataCommand, fec, found) != 2) continue;
        const int missing = found[0] == nullptr ? 0 : found[1] == nullptr ? 1 : 2;
        if (!LengthsAgree(fec, found, missing)) continue;
        const size_t length = fec.wLength[missing];

        UDPHead rebuilt;
        // Starts from the parity packet's head for the fields that are not replaced below. Number,
        // time and length come from the parity's record of the missing packet.
        UDPHead::Read(parity->GetBuffer(), LengthOf(parity), rebuilt);
        rebuilt.wLength = static_cast<uint16_t>(length + kHeadLen);
        rebuilt.wCommandID = dataCommand;
        rebuilt.dwSeq = fec.dwSeq[missing];
        rebuilt.dwTime = fec.dwTime[missing];
        rebuilt.dwPackCount = 1;
        rebuilt.dwPackIndex = 0;
        const bool played = key.seq != 0 || key.time != 0;
        // A packet play-out has already passed must not return to the list, where it would be
        // played out of order.
        if (IsLate(rebuilt, key) || (played && rebuilt.dwSeq <= key.seq)) continue;

        bool present = false;
        const CMyPtrList::POSITION place = InsertionPlace(list, position, rebuilt.dwSeq, &present);
        if (present) continue;
        CBuffer* packet = RebuildPacket(rebuilt, fec, found, length);
        // No place means no older packet lies before the parity, so the rebuilt one becomes the
        // head. Once in the list, it can also help an older parity packet met later in this walk.
        if (place != nullptr)
            list.InsertAfter(place, packet);
        else
            list.AddHead(packet);
        m_pOwner->CountRebuilt();
        // Its request, if it was made, is answered.
        if (rebuilt.dwSeq <= m_dwMaxMissSeq && RemoveReSend(rebuilt) == 1) m_pOwner->AddCounts(-1, -1);
        AVTrace("fec rebuilt %d %d %d\r\n", m_dwUserID, rebuilt.dwSeq, static_cast<int>(length));
    }
    // With no parity left in the searched list, recovery rests until Store takes in another parity
    // packet.
    if (!metParity) m_bHasFec = false;
}
