/*
 * Gets raw memory for node pools and links the blocks into a chain, newest first.
 */
#include "media/util/CMyPlex.h"

#include "media/util/AVUtil.h"

#include <cstdlib>
#include <new>

CMyPlex* CMyPlex::Create(CMyPlex*& pHead, size_t nMax, size_t cbElement) {
    AV_ASSERT(nMax > 0 && cbElement > 0);
    // Header and elements share one allocation; no element constructor runs.
    void* block = ::operator new(sizeof(CMyPlex) + nMax * cbElement);
    auto* plex = static_cast<CMyPlex*>(block);
    plex->pNext = pHead;
    pHead = plex;
    return plex;
}

void CMyPlex::FreeDataChain() {
    CMyPlex* plex = this;
    while (plex != nullptr) {
        // Read before the block holding the link is freed.
        CMyPlex* next = plex->pNext;
        ::operator delete(plex);
        plex = next;
    }
}
