/*
 * Implements the media transport as a thin shell around one heap-allocated CUDPThread. Init makes
 * the thread object and the other calls pass on to it. Until then they are dropped, with
 * GetNetRate answering 0 and DeleteUser false. The two send calls also turn a stream type into a
 * command id and hand over the current tick with the bytes.
 */
#include "media/socket/CAVSocketManager.h"

#include "media/util/AVUtil.h"

namespace {

// Type 0 audio, 1 video; 0 for any other type.
uint16_t CommandOfType(int type) { return type == 0 ? AV_UDP_SEND_P2S_AUDIO : type == 1 ? AV_UDP_SEND_P2S_VIDEO : 0; }

}  // namespace

IAVSocket* CreateAVSocket() { return new CAVSocketManager(); }

CAVSocketManager::~CAVSocketManager() { delete m_pUDPThread; }

// A repeated Init deletes the earlier thread object first, so pointers obtained from GetThread no
// longer hold. When Init fails the new object stays in place, and later calls still reach it.
bool CAVSocketManager::Init(IAVSocketMessage* pSink, const TBASEINFO& baseInfo) {
    delete m_pUDPThread;
    m_pUDPThread = new CUDPThread();
    return m_pUDPThread->Init(pSink, baseInfo);
}

void CAVSocketManager::SetBaseInfo(const TBASEINFO& baseInfo) {
    if (m_pUDPThread != nullptr) m_pUDPThread->SetBaseInfo(baseInfo);
}

// Calls that need a thread do nothing before Init.
void CAVSocketManager::SetAudioOpen(bool bOpen) {
    if (m_pUDPThread != nullptr) m_pUDPThread->SetAudioOpen(bOpen);
}

void CAVSocketManager::SetVideoOpen(bool bOpen) {
    if (m_pUDPThread != nullptr) m_pUDPThread->SetVideoOpen(bOpen);
}

void CAVSocketManager::SetAVStatus(uint32_t user, bool bVideo, bool bAudio) {
    if (m_pUDPThread != nullptr) m_pUDPThread->SetAVStatus(user, bVideo, bAudio);
}

uint32_t CAVSocketManager::GetNetRate() { return m_pUDPThread != nullptr ? m_pUDPThread->GetNetRate() : 0; }

void CAVSocketManager::InsertUser(uint32_t user) {
    if (m_pUDPThread != nullptr) m_pUDPThread->InsertUser(user);
}

bool CAVSocketManager::DeleteUser(uint32_t user) { return m_pUDPThread != nullptr && m_pUDPThread->DeleteUser(user); }

void CAVSocketManager::Stop() {
    if (m_pUDPThread != nullptr) m_pUDPThread->Stop();
}

// Valid only for an object made with new, as CreateAVSocket does; the pointer is dead afterwards.
void CAVSocketManager::Release() { delete this; }

void CAVSocketManager::SendAVData(int type, const uint8_t* bytes, int length) {
    const uint16_t command = CommandOfType(type);
    // A type such as 2 maps to command 0 and is dropped here, before the clock is read.
    if (command == 0 || m_pUDPThread == nullptr) return;
    m_pUDPThread->SendAVData(bytes, length, command, AVGetTickCount());
}

void CAVSocketManager::SendAudioData(int type, const uint8_t* bytes, int length, const uint8_t* other,
                                     int otherLength) {
    const uint16_t command = CommandOfType(type);
    if (command == 0 || m_pUDPThread == nullptr) return;
    m_pUDPThread->SendAudioData(bytes, length, other, otherLength, command, AVGetTickCount());
}

void CAVSocketManager::SetResendMode(int mode) {
    if (m_pUDPThread != nullptr) m_pUDPThread->SetResendMode(mode);
}

void CAVSocketManager::SetAVOpen(uint8_t flags) {
    if (m_pUDPThread != nullptr) m_pUDPThread->SetAVOpen(flags);
}
