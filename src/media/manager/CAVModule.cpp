/*
 * Routes a room's media units from the UDP transport to one COutput per user, and callers' orders
 * back to the transport. Init creates the transport, AddUser puts an output in the table, and
 * OnAVData or RunTimedWork plays what is queued there. DeleteUser moves the output to the parked
 * list, from which a later AddUser or Close deletes it. Where both locks are needed, m_opLock is
 * taken before m_tableLock. The transport's callbacks take the table lock alone, so an operation
 * that waits while holding m_opLock does not block them.
 */
#include "media/manager/CAVModule.h"

#include "media/manager/COutput.h"
#include "media/util/AVUtil.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
constexpr uint32_t kParkMs = 1000;
constexpr uint16_t kVideoUnit = 21;
constexpr uint16_t kAudioUnit = 22;
constexpr uint16_t kVideoOpenFlag = 128;
constexpr uint16_t kAudioOpenFlag = 129;

// Zeroes every byte of a record (padding included), as the records travel by value.
template <typename T>
void Zero(T& record) {
    std::memset(static_cast<void*>(&record), 0, sizeof(T));
}
}  // namespace

// Gives null when memory runs out. The caller ends the module with Release, not with delete.
IAVManager* CreateAVModule() { return new (std::nothrow) CAVModule(); }

CAVModule::CAVModule() {
    Zero(m_baseInfo);
    Zero(m_videoInfo);
    Zero(m_audioInfo);
    m_outputs.InitHashTable();
    AVTrace("AVModule New\r\n");
}

CAVModule::~CAVModule() { Close(); }

bool CAVModule::Init(IAVStatus* pStatus, const TBASEINFO* pBase, const _TVIDEOINFO* pVideo, const _TAUDIOINFO* pAudio) {
    AV_ASSERT(pStatus != nullptr && pBase != nullptr && pVideo != nullptr && pAudio != nullptr);
    std::lock_guard<std::recursive_mutex> op(m_opLock);
    AVTrace("TBASEINFO %d, TVIDEOINFO %d, TAUDIOINFO %d %d\r\n", static_cast<int>(sizeof(TBASEINFO)),
            static_cast<int>(sizeof(_TVIDEOINFO)), static_cast<int>(sizeof(_TAUDIOINFO)), pAudio->nCodecType);
    // The status object is kept by pointer and must outlive the module's callbacks, while the
    // three records are copied and may go after the call.
    m_pStatus = pStatus;
    m_baseInfo = *pBase;
    m_videoInfo = *pVideo;
    m_audioInfo = *pAudio;
    // A second Init replaces the transport of the first.
    if (IAVSocket* old = m_pTransport.exchange(nullptr)) {
        // Already taken out of m_pTransport, so a thread that loads the pointer from here on gets
        // null.
        old->Stop();
        old->Release();
    }
    IAVSocket* transport = CreateAVSocket();
    if (transport == nullptr) return false;
    // Overrides the caller's value with the play period, which is 20 until SetAudioInfo chooses
    // another.
    m_baseInfo.nThreadSleep = m_nPlayPeriod;
    // Published before its Init, so callbacks that come during it find the transport. If that Init
    // fails, the transport stays here until the next Init or Close releases it.
    m_pTransport = transport;
    return transport->Init(this, m_baseInfo);
}

void CAVModule::SetBaseInfo(const TBASEINFO* pBase) {
    if (pBase == nullptr) return;
    std::lock_guard<std::recursive_mutex> op(m_opLock);
    SetBaseInfoLocked(*pBase);
}

void CAVModule::SetBaseInfoLocked(const TBASEINFO& base) {
    // SetAudioInfo passes m_baseInfo itself, which needs no copying.
    if (&base != &m_baseInfo) m_baseInfo = base;
    AVTrace("SetBaseInfo %d %d %s %d %d\r\n", m_baseInfo.nRoomID, m_baseInfo.nUserID, m_baseInfo.szServerIP,
            static_cast<int>(m_baseInfo.nServerPort), m_baseInfo.nPlayDelay);
    if (IAVSocket* transport = m_pTransport.load()) transport->SetBaseInfo(m_baseInfo);
}

void CAVModule::SetVideoInfo(const _TVIDEOINFO* pVideo) {
    if (pVideo == nullptr) return;
    std::lock_guard<std::recursive_mutex> op(m_opLock);
    // Only outputs made by later AddUser calls are given the new record.
    m_videoInfo = *pVideo;
}

void CAVModule::SetAudioInfo(const _TAUDIOINFO* pAudio) {
    if (pAudio == nullptr) return;
    std::lock_guard<std::recursive_mutex> op(m_opLock);
    m_audioInfo = *pAudio;
    // Codec type 2 gets a period of 10, the others 20. It reaches the transport as nThreadSleep
    // and the play threads that later AddUser calls create.
    m_nPlayPeriod = m_audioInfo.nCodecType == 2 ? 10 : 20;
    m_baseInfo.nThreadSleep = m_nPlayPeriod;
    SetBaseInfoLocked(m_baseInfo);
}

int32_t CAVModule::GetNetRate() {
    // Init and Close release the transport under this same lock, so it can't go away during the
    // call.
    std::lock_guard<std::recursive_mutex> op(m_opLock);
    IAVSocket* transport = m_pTransport.load();
    return transport != nullptr ? static_cast<int32_t>(transport->GetNetRate()) : 0;
}

// Hands the outputs over to the caller, who must delete them after the table lock is let go.
std::vector<COutput*> CAVModule::TakeParked(bool all) {
    std::vector<COutput*> due;
    std::lock_guard<CThreadLock> lock(m_tableLock);
    while (!m_parked.IsEmpty()) {
        auto* oldest = static_cast<COutput*>(m_parked.GetHead());
        // Outputs are parked at the tail, so the head is the oldest and the first one too young
        // ends the search: ages 1500, 1200 and 300 ms give two. A head that is still held also
        // keeps back those behind it.
        if (!all && (oldest->GetDeleteTimeSpan() < kParkMs || oldest->IsHeld())) break;
        m_parked.RemoveHead();
        due.push_back(oldest);
    }
    return due;
}

bool CAVModule::AddUser(int32_t user) {
    std::lock_guard<std::recursive_mutex> op(m_opLock);
    // Deleting an output joins its play thread: done outside the table lock.
    for (COutput* output : TakeParked(false)) delete output;
    // An output the user already has is parked first; otherwise SetAt would meet a key still in
    // use.
    DeleteUserLocked(user);

    // Set up completely before it enters the table, because the UDP thread can find and play it
    // from that moment.
    auto* output = new COutput(user, m_pStatus);
    output->InitVideo(m_videoInfo);
    output->InitAudio(m_audioInfo);
    AVTrace("out video init %d %d %d %d %d %d %d %d", m_videoInfo.nReserved, m_videoInfo.nWidth, m_videoInfo.nHeight,
            m_videoInfo.nFrameRate, m_videoInfo.nBitCount, m_videoInfo.nVideoRate, m_videoInfo.bVideoOpen ? 1 : 0,
            m_videoInfo.nCodecType);
    // With a transport, its UDP thread runs the passes as they fall due: it wakes for its
    // datagrams anyway, and a second thread woken for the same units costs as much again.
    output->CreatePlayThread(m_nPlayPeriod, m_pTransport.load() != nullptr);
    bool inserted;
    {
        std::lock_guard<CThreadLock> lock(m_tableLock);
        inserted = m_outputs.SetAt(user, output);
    }
    if (!inserted) {  // user 0 has no place in the table
        // It never entered the table, so no other thread can know it and it needs no parking.
        delete output;
        return true;
    }
    // The transport may report the user's flags at once, on this thread (OnAVData).
    if (IAVSocket* transport = m_pTransport.load()) {
        transport->InsertUser(static_cast<uint32_t>(user));
        // Blocks the caller with m_opLock held, so other operations wait these 50 ms as well.
        AVSleep(50);
        transport->SetAVStatus(static_cast<uint32_t>(user), true, true);
        transport->SetAVStatus(static_cast<uint32_t>(user), true, true);
    }
    return true;
}

bool CAVModule::DeleteUser(int32_t user) {
    std::lock_guard<std::recursive_mutex> op(m_opLock);
    DeleteUserLocked(user);
    return true;
}

// Takes the output out of the table, stops it, then parks it. A user without an output ends here
// quietly, and the transport is not told.
void CAVModule::DeleteUserLocked(int32_t user) {
    COutput* output;
    {
        std::lock_guard<CThreadLock> lock(m_tableLock);
        output = static_cast<COutput*>(m_outputs.RemoveKey(user));
    }
    if (output == nullptr) return;
    // Out of the table, the UDP thread no longer reaches it; stopping waits for the loop.
    output->Stop();
    // Stamped after the stop, so time spent waiting for the play loop doesn't count towards the
    // 1000 ms, and before parking, because TakeParked reads it.
    output->SetDeleteTime();
    {
        std::lock_guard<CThreadLock> lock(m_tableLock);
        m_parked.AddTail(output);
    }
    if (IAVSocket* transport = m_pTransport.load()) transport->DeleteUser(static_cast<uint32_t>(user));
}

// Changes one flag but reports both, since SetAVStatus takes the pair: closing the audio of user 7
// while the video is open sends (7, true, false).
void CAVModule::SetUserOpen(int32_t user, bool bVideo, bool bOpen) {
    std::lock_guard<std::recursive_mutex> op(m_opLock);
    bool video;
    bool audio;
    {
        std::lock_guard<CThreadLock> lock(m_tableLock);
        auto* output = static_cast<COutput*>(m_outputs.Lookup(user));
        if (output == nullptr) return;
        if (bVideo) {
            output->SetVideoOpen(bOpen);
        } else {
            output->SetAudioOpen(bOpen);
        }
        // Read into locals under the lock, so the transport call below needs neither the lock nor
        // the output.
        video = output->GetVideoOpen();
        audio = output->GetAudioOpen();
    }
    if (IAVSocket* transport = m_pTransport.load()) transport->SetAVStatus(static_cast<uint32_t>(user), video, audio);
}

void CAVModule::SetUserVideoOpen(int32_t user, bool bOpen) { SetUserOpen(user, true, bOpen); }

void CAVModule::SetUserAudioOpen(int32_t user, bool bOpen) { SetUserOpen(user, false, bOpen); }

int32_t CAVModule::GetAudioFrameSize() {
    std::lock_guard<std::recursive_mutex> op(m_opLock);
    return static_cast<int32_t>(GetPcmFrameBytes(m_audioInfo));
}

void CAVModule::Stop() {
    std::lock_guard<std::recursive_mutex> op(m_opLock);
    // The transport stops first, so that it brings no new units while the outputs are being
    // stopped.
    if (IAVSocket* transport = m_pTransport.load()) transport->Stop();
    // Stopping an output waits for its loop, so the pointers are gathered under the table lock and
    // used after it. m_opLock, still held, keeps other operations from deleting them.
    std::vector<COutput*> outputs;
    {
        std::lock_guard<CThreadLock> lock(m_tableLock);
        CHash::CHashItem* item = nullptr;
        m_outputs.ResetIteration();
        while (void* value = m_outputs.GetNext(item)) outputs.push_back(static_cast<COutput*>(value));
    }
    // The outputs stay in the table (stopped, they ignore units); only this thread deletes them.
    for (COutput* output : outputs) output->Stop();
}

// The destructor runs Close. The module is gone when this returns.
void CAVModule::Release() { delete this; }

// The order matters: stop the transport, empty the table, stop the outputs, wait for their
// holders, delete them, and release the transport last.
void CAVModule::Close() {
    std::lock_guard<std::recursive_mutex> op(m_opLock);
    AVTrace("av close start...\r\n");
    IAVSocket* transport = m_pTransport.load();
    if (transport != nullptr) transport->Stop();
    AVTrace("av close Stop Thread ok\r\n");
    std::vector<COutput*> outputs;
    {
        std::lock_guard<CThreadLock> lock(m_tableLock);
        CHash::CHashItem* item = nullptr;
        m_outputs.ResetIteration();
        while (void* value = m_outputs.GetNext(item)) outputs.push_back(static_cast<COutput*>(value));
        // From here a late unit finds no output and can't take a new hold, so the holds waited for
        // below can only run out.
        m_outputs.RemoveAll();
        m_outputs.InitHashTable();
    }
    for (COutput* output : outputs) output->Stop();
    AVTrace("av close Stop Output ok\r\n");
    // Lets units that the transport was handing over when it stopped run out.
    if (transport != nullptr) AVSleep(50);
    for (COutput* output : TakeParked(true)) {
        // Taking all parked outputs skips the age and hold checks, so one may still be playing on
        // the UDP thread. Deleting it before it is let go would pull it from under that thread.
        output->WaitUnheld();
        delete output;
    }
    for (COutput* output : outputs) {
        output->WaitUnheld();
        delete output;
    }
    AVTrace("av close Delete Output ok\r\n");
    // Released last, because a late OnAVData call may still load the pointer to answer for a user
    // it no longer finds.
    if (IAVSocket* t = m_pTransport.exchange(nullptr)) t->Release();
    AVTrace("av close Delete AVSocket ok\r\n");
}

void CAVModule::OnAVData(uint32_t user, int command, uint32_t, const uint8_t* bytes, int length) {
    const int32_t key = static_cast<int32_t>(user);
    // Only the low 16 bits count: 65557 is handled as 21, a video unit.
    const uint16_t cmd = static_cast<uint16_t>(command);
    // Stays -1 only when the user has no output; a flag read from a byte is 0 to 255.
    int flag = -1;
    COutput* playing = nullptr;
    {
        std::lock_guard<CThreadLock> lock(m_tableLock);
        auto* output = static_cast<COutput*>(m_outputs.Lookup(key));
        if (output != nullptr) {
            // Queued under the table lock, so the output cannot be deleted meanwhile; held
            // while this thread plays it outside the lock.
            if (cmd == kVideoUnit || cmd == kAudioUnit) {
                output->AddAVData(cmd == kVideoUnit, bytes, length);
                output->Hold();
                playing = output;
            } else if (cmd != kVideoOpenFlag && cmd != kAudioOpenFlag) {
                // For a user with an output, unknown commands end here. Without an output, any
                // command leads to the request below.
                return;
            } else {
                if (bytes == nullptr || length < 1) return;
                flag = bytes[0];
            }
        }
    }
    if (playing != nullptr) {
        playing->PlayQueued();
        // Must be the last use of the output, as a deletion may go ahead once it is let go.
        playing->Unhold();
        return;
    }
    if (flag < 0) {
        // No output for the user: the server is asked to stop sending its streams.
        if (IAVSocket* transport = m_pTransport.load()) transport->SetAVStatus(user, false, false);
        return;
    }
    IAVStatus* status = m_pStatus;
    if (status == nullptr) return;
    if (cmd == kVideoOpenFlag) {
        // The -1 fills the place of the stream this report says nothing about; the audio report
        // below has it in the other place.
        status->OnUserAVStatus(key, -1, flag);
    } else {
        status->OnUserAVStatus(key, flag, -1);
    }
}

// Gives the shortest delay among the outputs, so 12, 5 and 30 give 5. Zero means a pass is due
// now, and an empty table gives kNoTimedWork.
uint32_t CAVModule::NextTimedWork() {
    uint32_t delay = kNoTimedWork;
    std::lock_guard<CThreadLock> lock(m_tableLock);
    CHash::CHashItem* item = nullptr;
    // The walk is reset in the table itself, so even this reading pass needs the lock.
    m_outputs.ResetIteration();
    while (void* value = m_outputs.GetNext(item)) delay = std::min(delay, static_cast<COutput*>(value)->NextDueDelay());
    return delay;
}

void CAVModule::RunTimedWork() {
    std::vector<COutput*> due;
    {
        std::lock_guard<CThreadLock> lock(m_tableLock);
        CHash::CHashItem* item = nullptr;
        m_outputs.ResetIteration();
        while (void* value = m_outputs.GetNext(item)) {
            auto* output = static_cast<COutput*>(value);
            // Outputs whose pass is not due yet are neither held nor run in this round.
            if (output->NextDueDelay() != 0) continue;
            // Held as OnAVData holds it: played outside the lock, not deleted meanwhile.
            output->Hold();
            due.push_back(output);
        }
    }
    // Each output keeps its hold until its own pass is done, so the later ones stay alive while
    // the earlier ones play.
    for (COutput* output : due) {
        output->RunDue();
        output->Unhold();
    }
}

// Takes no lock and runs on the calling thread, as do the forwarders below. Nothing reaches a
// status object until Init has supplied one.
void CAVModule::OnRelease() {
    if (m_pStatus != nullptr) m_pStatus->OnRelease();
}

void CAVModule::OnVideoScrData(int a, int b, const uint8_t* bytes, int length) {
    AVTrace("OnVideoScrData %d %d %d %d\r\n", a, b, 0, length);
    if (m_pStatus != nullptr) m_pStatus->OnInputVideoData(bytes, length);
}

void CAVModule::SendVideoData(const uint8_t* bytes, int length) {
    // The first argument tells the streams apart: 1 here, 0 in SendAudioData. Without a transport
    // the data is dropped.
    if (IAVSocket* transport = m_pTransport.load()) transport->SendAVData(1, bytes, length);
}

int CAVModule::OnAudioInValue(int code, int a, int b) {
    // Other codes are ignored, and the result is 0 in either case.
    if (code == 5540 && m_pStatus != nullptr) m_pStatus->OnInputAuidoValue(a, b);
    return 0;
}

void CAVModule::SendAudioData(const uint8_t* bytes, int length) {
    if (IAVSocket* transport = m_pTransport.load()) transport->SendAVData(0, bytes, length);
}

void CAVModule::OnAudioInData(const uint8_t* bytes, int length) {
    if (m_pStatus != nullptr) m_pStatus->OnInputAuidoData(bytes, length);
}

int CAVModule::GetOutputCount() {
    std::lock_guard<CThreadLock> lock(m_tableLock);
    return m_outputs.GetCount();
}

// Outputs past their 1000 ms are still counted until an AddUser call or Close takes them off the
// list.
int CAVModule::GetParkedCount() {
    std::lock_guard<CThreadLock> lock(m_tableLock);
    return m_parked.GetCount();
}
