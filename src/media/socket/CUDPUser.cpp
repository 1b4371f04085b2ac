#include "media/socket/CUDPUser.h"

CUDPUser::CUDPUser(uint32_t user, bool bVideoOpen, bool bAudioOpen, CUDPSocket* pOwner)
    : m_bVideoOpen(bVideoOpen), m_bAudioOpen(bAudioOpen), m_dwUserID(user), m_pOwner(pOwner) {}

CUDPUser::~CUDPUser() = default;
