#pragma once
// One block of a node pool: a link to the next block followed by nMax elements.

#include <cstddef>

struct CMyPlex {
    CMyPlex* pNext;

    void* data() { return this + 1; }

    // Allocates a block of nMax elements of cbElement bytes and puts it at the front of
    // the chain `pHead`.
    static CMyPlex* Create(CMyPlex*& pHead, size_t nMax, size_t cbElement);
    // Frees this block and every block after it.
    void FreeDataChain();
};
