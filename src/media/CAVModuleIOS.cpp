/*
 * Runs the life of a media module and its per-user outputs as operations on one serial worker, and
 * passes the module's callbacks on to those outputs. Public operations copy their arguments into a
 * Post; the worker then takes m_opLock and calls the matching Locked method. Callbacks skip both
 * the worker and m_opLock: they take only m_listLock, briefly, to find an output. That split lets
 * the worker wait for play threads to end while those threads finish their callbacks. Init has to
 * come before OpenUser, which does nothing without a module, and Release has to be the last call.
 */
#include "media/CAVModuleIOS.h"

#include "media/socket/IAVSocket.h"
#include "media/util/AVUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"

#include <cstring>
#include <new>

namespace {
// Clears the whole record, padding and unused array tails included. Only for plain records: a type
// with virtual methods or owning members would be destroyed by it.
template <typename T>
void Zero(T& record) {
    std::memset(static_cast<void*>(&record), 0, sizeof(T));
}

// The media modules' worker: one operation at a time, in the order the facades ask.
struct NamedQueue {
    NamedQueue() { queue.setName("media module"); }
    platform::OperationQueue queue{1};
};
platform::OperationQueue& ModuleQueue() {
    // Built on first use and shared by all facades, so a long operation of one facade also delays
    // the others.
    static NamedQueue named;
    return named.queue;
}
}  // namespace

// Gives null when the memory cannot be allocated. The object is ended through Release(), not by
// the caller deleting it.
IAVModuleIOS* CreateAVModuleIOS() { return new (std::nothrow) CAVModuleIOS(); }

CAVModuleIOS::CAVModuleIOS() {
    Zero(m_baseInfo);
    Zero(m_audioInfo);
    Zero(m_videoInfo);
}

CAVModuleIOS::~CAVModuleIOS() {
    std::lock_guard<std::recursive_mutex> op(m_opLock);
    Uninit();
}

void CAVModuleIOS::SetDefaultVideoFrame(const uint8_t* pBytes, int nLength) {
    if (pBytes == nullptr || nLength <= 0) return;
    // The bytes are copied here because the caller's buffer may be gone when the worker runs.
    Post([this, frame = std::vector<uint8_t>(pBytes, pBytes + nLength)]() mutable {
        std::lock_guard<std::recursive_mutex> op(m_opLock);
        // Three bytes per pixel in the size given to Init, so 320 x 240 needs exactly 230400
        // bytes. Before Init the size is 0 and the frame is ignored. Widening the first factor
        // keeps the product out of 32-bit overflow.
        const int64_t size = static_cast<int64_t>(m_videoInfo.nWidth) * m_videoInfo.nHeight * 3;
        if (size <= 0 || static_cast<int64_t>(frame.size()) != size) return;
        m_defaultFrame = std::move(frame);
    });
}

bool CAVModuleIOS::Init(const char* szServerIP, uint32_t nServerPort, int32_t nRoomID, int32_t nUserID,
                        int32_t nPlayDelay, int32_t nVideoCodecType, int32_t nWidth, int32_t nHeight,
                        int32_t nFrameRate, int32_t nVideoRate, bool bVideoOpen, int32_t nAudioCodecType,
                        uint32_t nSampleRate, int32_t nChannels, int32_t nAudioRate, int32_t nBitsPerSample,
                        int nAudioFlag) {
    TBASEINFO base;
    Zero(base);
    // Copies at most one byte less than the array holds; the zeroed record supplies the
    // terminator. A longer address is cut, and a null one stays empty.
    if (szServerIP != nullptr) std::strncpy(base.szServerIP, szServerIP, sizeof(base.szServerIP) - 1);
    base.nServerPort = nServerPort;
    base.nRoomID = nRoomID;
    base.nUserID = nUserID;
    base.nPlayDelay = nPlayDelay;
    // Checked on the caller's thread, so the answer does not wait for the worker. True means the
    // description is acceptable, not that the module has started.
    const bool accepted = AVSocketAccepts(base);
    // Captures the record by value, address text included, so szServerIP need not outlive the
    // call.
    Post([=, this] {
        std::lock_guard<std::recursive_mutex> op(m_opLock);
        // A repeated Init ends the running module before the records it was given pointers to are
        // rewritten.
        if (m_pModule != nullptr) {
            m_pModule->Release();
            m_pModule = nullptr;
        }
        if (!accepted) {
            Uninit();
            return;
        }
        StartLocked(base, nVideoCodecType, nWidth, nHeight, nFrameRate, nVideoRate, bVideoOpen, nAudioCodecType,
                    nSampleRate, nChannels, nAudioRate, nBitsPerSample, nAudioFlag);
    });
    return accepted;
}

void CAVModuleIOS::StartLocked(const TBASEINFO& base, int32_t nVideoCodecType, int32_t nWidth, int32_t nHeight,
                               int32_t nFrameRate, int32_t nVideoRate, bool bVideoOpen, int32_t nAudioCodecType,
                               uint32_t nSampleRate, int32_t nChannels, int32_t nAudioRate, int32_t nBitsPerSample,
                               int nAudioFlag) {
    IAVManager* module = CreateAVModule();
    if (module == nullptr) {
        Uninit();
        return;
    }
    // The module and the outputs receive pointers to these members, so the records live in the
    // facade and not on the stack.
    Zero(m_baseInfo);
    Zero(m_videoInfo);
    Zero(m_audioInfo);
    m_baseInfo = base;
    m_videoInfo.nCodecType = nVideoCodecType;
    m_videoInfo.nWidth = nWidth;
    m_videoInfo.nHeight = nHeight;
    m_videoInfo.nFrameRate = nFrameRate;
    m_videoInfo.nVideoRate = nVideoRate;
    m_videoInfo.bVideoOpen = bVideoOpen;
    m_videoInfo.nReserved = 0;
    // 24 bits are the three bytes per pixel that SetDefaultVideoFrame reckons with.
    m_videoInfo.nBitCount = 24;
    m_audioInfo.nCodecType = nAudioCodecType;
    m_audioInfo.nSampleRate = nSampleRate;
    m_audioInfo.nChannels = nChannels;
    m_audioInfo.nAudioRate = nAudioRate;
    m_audioInfo.nBitsPerSample = nBitsPerSample;
    m_audioInfo.bAudioFlag = nAudioFlag != 0;
    m_audioInfo.nReserved = 200;
    m_audioInfo.bReserved = true;

    AVTrace("AVInit AVModule Init...");
    // Stored before Init is tried, so that the Uninit after a failed start finds the module and
    // releases it.
    m_pModule = module;
    if (module->Init(this, &m_baseInfo, &m_videoInfo, &m_audioInfo)) return;
    platform::logf("media module: no start for {}:{} (address or socket)", m_baseInfo.szServerIP,
                   m_baseInfo.nServerPort);
    Uninit();
}

// Ends everything in a fixed order: stop the outputs, release the module, empty the list, close
// the outputs. Callers hold m_opLock. A second call finds no module and an empty list and does no
// harm. The default frame is dropped too and has to be set again after a later Init.
void CAVModuleIOS::Uninit() {
    std::vector<std::shared_ptr<CAVOutput>> outputs;
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        // Works on a copy of the list, so that Stop and Close run without the list lock while
        // callbacks can still look outputs up.
        outputs = m_outputs;
    }
    for (const auto& output : outputs) output->Stop();
    // Releasing the module ends every play thread; their callbacks take the list lock.
    if (m_pModule != nullptr) {
        m_pModule->Release();
        m_pModule = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        m_outputs.clear();
    }
    for (const auto& output : outputs) output->Close();
    m_defaultFrame = {};
}

void CAVModuleIOS::Release() {
    // The deletion is itself a queued operation, so work posted earlier still finds the object
    // alive. Anything posted afterwards would run on a deleted facade.
    Post([this] { delete this; });
}

void CAVModuleIOS::Post(std::function<void()> work) {
    ModuleQueue().addOperation([this, work = std::move(work)] {
        // Recorded before the work runs, because the work may be the deletion from Release();
        // nothing may touch this after work() returns.
        m_workThread = std::this_thread::get_id();
        work();
    });
}

void CAVModuleIOS::WaitForModuleWork() { ModuleQueue().waitUntilAllOperationsAreFinished(); }

void CAVModuleIOS::OpenUser(int32_t nUserID, const std::shared_ptr<platform::ui::View>& parent, int32_t x, int32_t y,
                            int32_t nWidth, int32_t nHeight) {
    // The parent is held weakly meanwhile: the screen may go before the worker gets here.
    Post([this, nUserID, weak = std::weak_ptr<platform::ui::View>(parent), had = parent != nullptr, x, y, nWidth,
          nHeight] {
        std::shared_ptr<platform::ui::View> view = weak.lock();
        // A parent that was given but has since gone cancels the opening. A parent that was null
        // from the start does not: the output is then opened without a view.
        if (had && view == nullptr) return;
        OpenUserLocked(nUserID, view, x, y, nWidth, nHeight);
        // The view is let go on the main thread, where views end.
        if (view != nullptr) platform::RunLoop::main().perform([view = std::move(view)] {});
    });
}

void CAVModuleIOS::OpenUserLocked(int32_t nUserID, const std::shared_ptr<platform::ui::View>& parent, int32_t x,
                                  int32_t y, int32_t nWidth, int32_t nHeight) {
    std::lock_guard<std::recursive_mutex> op(m_opLock);
    if (m_pModule == nullptr) return;
    // Opening a user twice replaces the old output, which keeps one output per id; FindOutput and
    // RemoveOutputLocked both stop at the first match.
    CloseUserLocked(nUserID);
    auto output = std::make_shared<CAVOutput>(nUserID);
    output->Open(parent, x, y, nWidth, nHeight, &m_audioInfo, &m_videoInfo, m_defaultFrame);
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        // Listed before AddUser, so the user's first callback already finds its output.
        m_outputs.push_back(output);
    }
    m_pModule->AddUser(nUserID);
}

void CAVModuleIOS::CloseUser(int32_t nUserID) {
    Post([this, nUserID] {
        std::lock_guard<std::recursive_mutex> op(m_opLock);
        CloseUserLocked(nUserID);
    });
}

// Needs m_opLock held by the caller. Without a module it does nothing, since Uninit has already
// emptied the list by then or no user was opened.
void CAVModuleIOS::CloseUserLocked(int32_t nUserID) {
    if (m_pModule == nullptr) return;
    StopUserLocked(nUserID);
    // Stops the user's play thread before the output goes.
    m_pModule->DeleteUser(nUserID);
    RemoveOutputLocked(nUserID);
}

void CAVModuleIOS::SetAudioOpen(int32_t nUserID, bool bOpen) {
    Post([this, nUserID, bOpen] {
        std::lock_guard<std::recursive_mutex> op(m_opLock);
        if (m_pModule != nullptr) m_pModule->SetUserAudioOpen(nUserID, bOpen);
    });
}

void CAVModuleIOS::SetVideoOpen(int32_t nUserID, bool bOpen) {
    Post([this, nUserID, bOpen] {
        std::lock_guard<std::recursive_mutex> op(m_opLock);
        if (m_pModule != nullptr) m_pModule->SetUserVideoOpen(nUserID, bOpen);
    });
}

void CAVModuleIOS::StopUser(int32_t nUserID) {
    Post([this, nUserID] {
        std::lock_guard<std::recursive_mutex> op(m_opLock);
        StopUserLocked(nUserID);
    });
}

void CAVModuleIOS::StopUserLocked(int32_t nUserID) {
    // An id without an output is ignored. The output stays in the list, so the user is silenced
    // but not removed.
    if (std::shared_ptr<CAVOutput> output = FindOutput(nUserID)) output->Stop();
}

void CAVModuleIOS::RemoveOutput(int32_t nUserID) {
    Post([this, nUserID] {
        std::lock_guard<std::recursive_mutex> op(m_opLock);
        RemoveOutputLocked(nUserID);
    });
}

void CAVModuleIOS::RemoveOutputLocked(int32_t nUserID) {
    std::shared_ptr<CAVOutput> output;
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        for (auto it = m_outputs.begin(); it != m_outputs.end(); ++it) {
            if ((*it)->GetUserID() == nUserID) {
                // Moved out of the list so that Close can run after the list lock is released.
                // Closing under the lock could block for good: Close waits for a callback, and
                // another callback may be waiting for the lock.
                output = std::move(*it);
                m_outputs.erase(it);
                break;
            }
        }
    }
    // A play thread still inside a callback holds its own reference; Close waits for it.
    if (output != nullptr) output->Close();
}

int32_t CAVModuleIOS::GetNetRate() {
    // Lets an Init queued just before take effect first, so this call can block for as long as the
    // worker is busy, with other facades' work too. On the worker itself it would wait for its own
    // end. Without a module the rate is 0.
    WaitForModuleWork();
    std::lock_guard<std::recursive_mutex> op(m_opLock);
    return m_pModule != nullptr ? m_pModule->GetNetRate() : 0;
}

IAVManager* CAVModuleIOS::GetModule() {
    WaitForModuleWork();
    std::lock_guard<std::recursive_mutex> op(m_opLock);
    // The facade keeps ownership; the pointer is good only until a later Init, a failed start or
    // the facade's end releases the module.
    return m_pModule;
}

std::thread::id CAVModuleIOS::GetWorkThread() {
    WaitForModuleWork();
    return m_workThread;
}

std::shared_ptr<CAVOutput> CAVModuleIOS::GetOutput(int32_t nUserID) {
    WaitForModuleWork();
    // The wait is here and not in FindOutput, because callbacks use FindOutput while the worker
    // may be waiting for their thread to end.
    return FindOutput(nUserID);
}

std::shared_ptr<CAVOutput> CAVModuleIOS::FindOutput(int32_t nUserID) {
    std::lock_guard<std::mutex> lock(m_listLock);
    for (const auto& output : m_outputs) {
        // Returns a shared reference, so the output stays alive after the lock is released even if
        // it is removed from the list meanwhile.
        if (output->GetUserID() == nUserID) return output;
    }
    return nullptr;
}

int CAVModuleIOS::GetOutputCount() {
    WaitForModuleWork();
    std::lock_guard<std::mutex> lock(m_listLock);
    return static_cast<int>(m_outputs.size());
}

bool CAVModuleIOS::HasDefaultFrame() {
    WaitForModuleWork();
    std::lock_guard<std::recursive_mutex> op(m_opLock);
    return !m_defaultFrame.empty();
}

void CAVModuleIOS::OnOutputVideoData(int32_t user, const uint8_t* rgb, int length) {
    if (std::shared_ptr<CAVOutput> output = FindOutput(user)) output->AddVideo(rgb, length);
}

bool CAVModuleIOS::OnOutputVideoPicture(int32_t user, int32_t width, int32_t height, PictureWriter write,
                                        const void* picture) {
    std::shared_ptr<CAVOutput> output = FindOutput(user);
    // No output: dropped, as OnOutputVideoData would.
    if (output != nullptr) output->WriteVideo(width, height, [&](uint8_t* rgb) { write(picture, rgb, false); });
    return true;
}

int32_t CAVModuleIOS::GetAudioBufferCount(int32_t user) {
    std::shared_ptr<CAVOutput> output = FindOutput(user);
    // An unknown user counts as having nothing queued.
    return output != nullptr ? output->GetBufferCount() : 0;
}

int32_t CAVModuleIOS::GetAudioPlayedIn(int32_t user) {
    std::shared_ptr<CAVOutput> output = FindOutput(user);
    // Gives -1 for an unknown user, the same value AudioPlay uses when no buffer is playing.
    return output != nullptr ? output->GetAudioPlayedIn() : -1;
}

void CAVModuleIOS::OnOutputAudioData(int32_t user, uint32_t, uint32_t, int, int, int, const uint8_t* buffer,
                                     int length) {
    // Only the samples and their length are passed on; the output was given the audio format when
    // it was opened, and the unnamed arguments are not used.
    if (std::shared_ptr<CAVOutput> output = FindOutput(user)) output->AddAudio(buffer, length);
}
