#pragma once
// One remote user whose media the session receives, and its receive pipeline: two ordered
// receive lists (the normal stream: 20, 21, 22; the alternate stream: 36, 37), a media clock
// in the sender's time, the missing packets asked for again, parity recovery of lost audio,
// and the hand-over of complete units at their play-out time.
//
// Everything but the open flags, the removal tick and the counters runs on the UDP thread.
// The object is owned by the session's user table, then by its deferred-delete list, which
// frees it on the UDP thread only, so a pass of the pipeline never sees it freed.

#include "media/socket/CPayloadMemory.h"
#include "media/socket/CRestartCandidates.h"
#include "media/socket/UDPPacket.h"
#include "media/util/CMyPtrList.h"

#include <atomic>
#include <cstdint>
#include <vector>

class CBuffer;
class CUDPSocket;

class CUDPUser {
public:
    static constexpr int kMaxUnitPackets = 50;
    static constexpr int kMaxListPackets = 1000;
    static constexpr int kMaxRequestsPerPass = 9;
    static constexpr uint32_t kGapAge = 20;         // media ms before a gap is asked for
    static constexpr uint32_t kRecheckPeriod = 20;  // ms between checks of the re-send lists
    // A request unanswered for a quarter of the play delay (but at least a round trip and
    // kRepeatMargin, and at least kMinRepeat) is made again, so that a lost answer is asked
    // for a few times while the unit can still play.
    static constexpr uint32_t kMinRepeat = 40;
    static constexpr uint32_t kRepeatMargin = 20;
    static constexpr uint32_t kFecPeriod = 30;  // ms between parity recoveries
    // The window a packet must fit once the stream runs: its time at most kAheadWindow ms
    // after the media clock and kBehindWindow ms before it, its sequence number after the
    // last unit played (a used number with a newer time is a replay) and at most kSeqWindow
    // after the newest one kept.
    static constexpr int32_t kAheadWindow = 10000;
    static constexpr int32_t kBehindWindow = 60000;
    static constexpr uint32_t kSeqWindow = 1000;
    // Packets outside the window are dropped, but kept aside as the possible start of a new
    // numbering (the sender restarted): once the running stream has sent nothing for
    // kRestartQuiet ms, a chain of this many of them that follow one another restarts the
    // lists and the clock. Implausible packets never end a stream that still arrives.
    static constexpr size_t kRestartPackets = 3;
    static constexpr uint32_t kRestartQuiet = 500;
    // Inside the window a packet must also agree with the stream around it: its time not more
    // than kOrderSlack ms before a packet numbered lower nor after one numbered higher (the
    // sender's audio and video threads stamp a unit just before it takes its number), no
    // other unit of its command stamped within kSameKindGap ms of it (frames of one kind are
    // further apart), and the packets of one unit alike. Of a packet and the units it
    // disagrees with, those stamped more than kConflictLead ms ahead of the media clock, or
    // copying the payload of another packet, give way; video that copies another packet is
    // never taken.
    static constexpr int32_t kOrderSlack = 50;
    static constexpr int32_t kSameKindGap = 10;
    static constexpr int32_t kConflictLead = 1000;

    CUDPUser(uint32_t user, bool bVideoOpen, bool bAudioOpen, CUDPSocket* pOwner);
    ~CUDPUser();
    CUDPUser(const CUDPUser&) = delete;
    CUDPUser& operator=(const CUDPUser&) = delete;

    uint32_t GetUserID() const { return m_dwUserID; }

    // A media or parity packet that passed the socket's checks (UDP thread).
    void InsertPacket(const uint8_t* data, size_t length, const UDPHead& head);
    // An arrived packet satisfies a re-send entry: 1 when one was removed (or a whole-unit
    // entry narrowed), else 0.
    int RemoveReSend(const UDPHead& head);
    uint32_t GetMaxMissSeq() const { return m_dwMaxMissSeq; }
    // One pipeline pass at local tick `now`.
    void Process(uint32_t now);
    // Milliseconds from local tick `now` until a pass would find work that only time brings:
    // a unit due to play (or due to push a stray unit out), a gap old enough to ask for, a
    // request to make again, a parity recovery, a restart of the numbering. kNoWork when
    // only an arriving packet can bring any. Exact for the state after a pass at `now`.
    static constexpr uint32_t kNoWork = UINT32_MAX;
    uint32_t NextWorkDelay(uint32_t now) const;

    // Observation (tests, statistics).
    int GetListCount(bool alternate) const { return (alternate ? m_ListB : m_ListA).GetCount(); }
    const std::vector<UDPResendEntry>& GetReSendList(bool alternate) const { return alternate ? m_ReSendB : m_ReSendA; }
    uint32_t GetMediaClock() const { return m_dwClock; }
    size_t GetHeldCount() const { return m_Held.Size(); }

    // Written on the UDP thread, read on the module's thread.
    std::atomic<bool> m_bVideoOpen;
    std::atomic<bool> m_bAudioOpen;
    // Guarded by the owner's deferred-delete lock.
    uint32_t m_dwRemoveTick = 0;
    // From command 145 (UDP thread), capped at 1000 and 0.5.
    uint32_t m_nRateValue = 100;
    double m_dRateFigure = 0;
    // Reception counters by sequence number modulo 10 (the first array stays 0).
    std::atomic<uint32_t> m_nStat1[10] = {};
    std::atomic<uint32_t> m_nStat2[10] = {};

private:
    // Where a list stands: the newest packet scanned for gaps, or the head of the last unit
    // taken from it.
    struct Key {
        uint32_t time = 0, seq = 0, count = 0, index = 0;
        uint16_t command = 0;
    };

    enum class Fit { Plausible, Late, Implausible };

    void StartClock(uint32_t time);
    // Whether a packet's time has come to play, `delay` ms after it was stamped.
    bool IsDue(const CBuffer* packet, int delay) const;
    // Takes the parity packets off the head, the key following them; false when none is left.
    bool DropParityAtHead(CMyPtrList& list, Key& key);
    // With a head not yet due: drops it when it holds back a due unit numbered after it (-1 when
    // it stays, 0 when it went).
    int DropStrayHead(CMyPtrList& list, const CBuffer* head, int delay);
    static bool IsLate(const UDPHead& head, const Key& key);
    // Where a packet stands against the running stream's window.
    Fit Judge(const UDPHead& head, const CMyPtrList& list, const Key& key) const;
    // Whether a packet inside the window agrees with the stream kept and played; the units
    // it disagrees with leave the list when they rather than it look forged.
    bool FitsNeighbours(const uint8_t* data, size_t length, const UDPHead& head, CMyPtrList& list, const Key& key);
    // The numbers of the units kept that the packet disagrees with (sorted, once each); false
    // when it disagrees with the unit played last.
    bool FindDisagreements(const UDPHead& head, const CMyPtrList& list, const Key& key,
                           std::vector<uint32_t>& against) const;
    void DropUnit(CMyPtrList& list, uint32_t seq);
    // Keeps an implausible packet aside, then tries a restart.
    void HoldForRestart(const uint8_t* data, size_t length, const UDPHead& head);
    // Restarts from the packets kept aside once the running stream has stopped.
    void TryRestart();
    void Store(const uint8_t* data, size_t length, const UDPHead& head);
    // Restart of the sender's numbering: lists emptied, their marks and requests dropped.
    void ResetList(bool alternate);
    int FindGaps(CMyPtrList& list, Key& mark, bool alternate);
    void CheckReSendBuffer(const CBuffer& base, bool alternate, uint32_t seq, uint32_t count, uint32_t index);
    void CheckMultiReSendBuffer(std::vector<UDPResendEntry>& resend, const CMyPtrList& list, const Key& key);
    uint32_t RepeatInterval() const;
    // The newest sequence number whose packets can no longer play.
    static uint32_t PlayedSeq(const CMyPtrList& list, const Key& key);
    int GetUnit(CMyPtrList& list, Key& key);
    void WorkAVDataBuffer(int n);
    void RecoverFec();
    // The media time at which GetUnit has something to do with a non-empty list.
    uint32_t PlayTime(const CMyPtrList& list) const;
    // The earliest media time at which FindGaps asks for a packet still missing between two
    // kept packets newer than the mark; false when no such gap is waiting.
    bool GapTime(const CMyPtrList& list, const Key& mark, uint32_t& time) const;

    uint32_t m_dwLastFecTick = 0;
    bool m_bFecDirty = false;  // packets stored since the last parity recovery
    uint32_t m_dwUserID;
    CUDPSocket* m_pOwner;
    CMyPtrList m_ListA{10};  // CBuffer* ordered by (dwSeq, dwPackIndex)
    CMyPtrList m_ListB{10};
    Key m_MarkB, m_MarkA;
    Key m_KeyA, m_KeyB;
    bool m_bHasFec = false;
    std::vector<UDPResendEntry> m_ReSendA, m_ReSendB;
    uint32_t m_dwMaxMissSeq = 0;
    bool m_bClockStarted = false;
    uint32_t m_dwClockBase = 0;
    uint32_t m_dwClock = 0;
    uint32_t m_dwLastPassTick = 0;
    uint32_t m_dwLastReSendCheck = 0;
    uint32_t m_dwNow = 0;  // tick of the running pass
    CBuffer* m_Unit[kMaxUnitPackets] = {};
    std::vector<uint8_t> m_UnitBytes;  // reused for every video unit
    CRestartCandidates m_Held;         // packets of a possible new numbering
    CPayloadMemory m_Seen;             // the latest payloads kept
    uint32_t m_dwLastStreamTick = 0;   // local tick of the last packet that fit the stream
};
