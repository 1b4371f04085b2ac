#include "media/CAVModuleIOS.h"

#include "media/util/AVUtil.h"

#include <cstring>
#include <new>

namespace {
template <typename T>
void Zero(T& record) {
    std::memset(static_cast<void*>(&record), 0, sizeof(T));
}
}  // namespace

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
    std::lock_guard<std::recursive_mutex> op(m_opLock);
    const int64_t size = static_cast<int64_t>(m_videoInfo.nWidth) * m_videoInfo.nHeight * 3;
    if (pBytes == nullptr || size <= 0 || nLength != size) return;
    m_defaultFrame.assign(pBytes, pBytes + nLength);
}

bool CAVModuleIOS::Init(const char* szServerIP, uint32_t nServerPort, int32_t nRoomID, int32_t nUserID,
                        int32_t nPlayDelay, int32_t nVideoCodecType, int32_t nWidth, int32_t nHeight,
                        int32_t nFrameRate, int32_t nVideoRate, bool bVideoOpen, int32_t nAudioCodecType,
                        uint32_t nSampleRate, int32_t nChannels, int32_t nAudioRate, int32_t nBitsPerSample,
                        int nAudioFlag) {
    std::lock_guard<std::recursive_mutex> op(m_opLock);
    if (m_pModule != nullptr) {
        m_pModule->Release();
        m_pModule = nullptr;
    }
    IAVManager* module = CreateAVModule();
    if (module == nullptr) return false;

    Zero(m_baseInfo);
    Zero(m_videoInfo);
    Zero(m_audioInfo);
    if (szServerIP != nullptr) std::strncpy(m_baseInfo.szServerIP, szServerIP, sizeof(m_baseInfo.szServerIP) - 1);
    m_baseInfo.nServerPort = nServerPort;
    m_baseInfo.nRoomID = nRoomID;
    m_baseInfo.nUserID = nUserID;
    m_baseInfo.nPlayDelay = nPlayDelay;
    m_videoInfo.nCodecType = nVideoCodecType;
    m_videoInfo.nWidth = nWidth;
    m_videoInfo.nHeight = nHeight;
    m_videoInfo.nFrameRate = nFrameRate;
    m_videoInfo.nVideoRate = nVideoRate;
    m_videoInfo.bVideoOpen = bVideoOpen;
    m_videoInfo.nReserved = 0;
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
    m_pModule = module;
    if (module->Init(this, &m_baseInfo, &m_videoInfo, &m_audioInfo)) return true;
    Uninit();
    return false;
}

void CAVModuleIOS::Uninit() {
    std::vector<std::shared_ptr<CAVOutput>> outputs;
    {
        std::lock_guard<std::mutex> lock(m_listLock);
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

void CAVModuleIOS::Release() { delete this; }

void CAVModuleIOS::OpenUser(int32_t nUserID, const std::shared_ptr<platform::ui::View>& parent, int32_t x, int32_t y,
                            int32_t nWidth, int32_t nHeight) {
    std::lock_guard<std::recursive_mutex> op(m_opLock);
    if (m_pModule == nullptr) return;
    CloseUserLocked(nUserID);
    auto output = std::make_shared<CAVOutput>(nUserID);
    output->Open(parent, x, y, nWidth, nHeight, &m_audioInfo, &m_videoInfo);
    if (!m_defaultFrame.empty()) output->AddVideo(m_defaultFrame.data(), static_cast<int>(m_defaultFrame.size()));
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        m_outputs.push_back(output);
    }
    m_pModule->AddUser(nUserID);
}

void CAVModuleIOS::CloseUser(int32_t nUserID) {
    std::lock_guard<std::recursive_mutex> op(m_opLock);
    CloseUserLocked(nUserID);
}

void CAVModuleIOS::CloseUserLocked(int32_t nUserID) {
    if (m_pModule == nullptr) return;
    StopUserLocked(nUserID);
    // Stops the user's play thread before the output goes.
    m_pModule->DeleteUser(nUserID);
    RemoveOutputLocked(nUserID);
}

void CAVModuleIOS::SetAudioOpen(int32_t nUserID, bool bOpen) {
    std::lock_guard<std::recursive_mutex> op(m_opLock);
    if (m_pModule != nullptr) m_pModule->SetUserAudioOpen(nUserID, bOpen);
}

void CAVModuleIOS::SetVideoOpen(int32_t nUserID, bool bOpen) {
    std::lock_guard<std::recursive_mutex> op(m_opLock);
    if (m_pModule != nullptr) m_pModule->SetUserVideoOpen(nUserID, bOpen);
}

void CAVModuleIOS::StopUser(int32_t nUserID) {
    std::lock_guard<std::recursive_mutex> op(m_opLock);
    StopUserLocked(nUserID);
}

void CAVModuleIOS::StopUserLocked(int32_t nUserID) {
    if (std::shared_ptr<CAVOutput> output = GetOutput(nUserID)) output->Stop();
}

void CAVModuleIOS::RemoveOutput(int32_t nUserID) {
    std::lock_guard<std::recursive_mutex> op(m_opLock);
    RemoveOutputLocked(nUserID);
}

void CAVModuleIOS::RemoveOutputLocked(int32_t nUserID) {
    std::shared_ptr<CAVOutput> output;
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        for (auto it = m_outputs.begin(); it != m_outputs.end(); ++it) {
            if ((*it)->GetUserID() == nUserID) {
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
    std::lock_guard<std::recursive_mutex> op(m_opLock);
    return m_pModule != nullptr ? m_pModule->GetNetRate() : 0;
}

std::shared_ptr<CAVOutput> CAVModuleIOS::GetOutput(int32_t nUserID) {
    std::lock_guard<std::mutex> lock(m_listLock);
    for (const auto& output : m_outputs) {
        if (output->GetUserID() == nUserID) return output;
    }
    return nullptr;
}

int CAVModuleIOS::GetOutputCount() {
    std::lock_guard<std::mutex> lock(m_listLock);
    return static_cast<int>(m_outputs.size());
}

bool CAVModuleIOS::HasDefaultFrame() {
    std::lock_guard<std::recursive_mutex> op(m_opLock);
    return !m_defaultFrame.empty();
}

void CAVModuleIOS::OnOutputVideoData(int32_t user, const uint8_t* rgb, int length) {
    if (std::shared_ptr<CAVOutput> output = GetOutput(user)) output->AddVideo(rgb, length);
}

int32_t CAVModuleIOS::GetAudioBufferCount(int32_t user) {
    std::shared_ptr<CAVOutput> output = GetOutput(user);
    return output != nullptr ? output->GetBufferCount() : 0;
}

int32_t CAVModuleIOS::GetAudioPlayedIn(int32_t user) {
    std::shared_ptr<CAVOutput> output = GetOutput(user);
    return output != nullptr ? output->GetAudioPlayedIn() : -1;
}

void CAVModuleIOS::OnOutputAudioData(int32_t user, uint32_t, uint32_t, int, int, int, const uint8_t* buffer,
                                     int length) {
    if (std::shared_ptr<CAVOutput> output = GetOutput(user)) output->AddAudio(buffer, length);
}
