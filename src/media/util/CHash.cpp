/*
 * Items hang in singly linked chains, one per bucket, and each operation on a key walks only the
 * chain that BucketOf picks. InitHashTable makes the bucket array, and until it has run, or after
 * RemoveAll, stores are refused and lookups find nothing. Two kinds of walk exist: one keeps its
 * place in the caller's variables, the other in the table itself, where RemoveKey and RemoveAll
 * keep it valid.
 */
#include "media/util/CHash.h"

#include <new>

CHash::CHash() : m_nHashSize(10) {}

// BucketOf takes a remainder by the size, so the size must stay above zero.
CHash::CHash(int nHashSize) : m_nHashSize(nHashSize > 0 ? nHashSize : 100) {}

CHash::~CHash() { RemoveAll(); }

void CHash::RemoveAll() {
    if (m_pHashTable != nullptr) {
        for (int b = 0; b < m_nHashSize; ++b) {
            CHashItem* item = m_pHashTable[b];
            while (item != nullptr) {
                CHashItem* next = item->pNext;
                delete item;
                item = next;
            }
        }
        delete[] m_pHashTable;
        m_pHashTable = nullptr;
    }
    m_nCount = 0;
    ResetIteration();
}

bool CHash::InitHashTable() {
    RemoveAll();
    // The trailing parentheses zero the array; every chain relies on starting as null.
    m_pHashTable = new (std::nothrow) CHashItem*[m_nHashSize]();
    return m_pHashTable != nullptr;
}

bool CHash::SetAt(int nKey, void* pValue) {
    if (nKey == 0 || m_pHashTable == nullptr) return false;
    auto* item = new (std::nothrow) CHashItem;
    if (item == nullptr) return false;
    item->nKey = nKey;
    item->pValue = pValue;
    // Walks to the end of the chain so that an older item with the same key stays in front. With
    // 10 buckets, keys 2 and 8 share bucket 4 (4 and 64 modulo 10).
    CHashItem** link = &m_pHashTable[BucketOf(nKey, m_nHashSize)];
    while (*link != nullptr) link = &(*link)->pNext;
    *link = item;
    m_nCount++;
    return true;
}

// Null means the key is absent or was stored with a null value; the two look the same here.
void* CHash::Lookup(int nKey) const {
    if (nKey == 0 || m_pHashTable == nullptr) return nullptr;
    for (CHashItem* item = m_pHashTable[BucketOf(nKey, m_nHashSize)]; item != nullptr; item = item->pNext)
        if (item->nKey == nKey) return item->pValue;
    return nullptr;
}

void* CHash::RemoveKey(int nKey) {
    if (nKey == 0 || m_pHashTable == nullptr) return nullptr;
    for (CHashItem** link = &m_pHashTable[BucketOf(nKey, m_nHashSize)]; *link != nullptr; link = &(*link)->pNext) {
        CHashItem* item = *link;
        if (item->nKey != nKey) continue;
        *link = item->pNext;
        // The internal walk may be waiting on this very item; moving it to the follower keeps it
        // off freed memory.
        if (m_pIterNext == item) m_pIterNext = item->pNext;
        void* value = item->pValue;
        delete item;
        m_nCount--;
        return value;
    }
    return nullptr;
}

int CHash::Limit(int nBucketLimit) const {
    if (nBucketLimit <= 0 || nBucketLimit > m_nHashSize) return m_nHashSize;
    return nBucketLimit;
}

CHash::CHashItem* CHash::GetStartPosition(int nStartBucket, int& rCursor, int nBucketLimit) const {
    const int limit = Limit(nBucketLimit);
    if (m_pHashTable == nullptr || m_nCount == 0 || nStartBucket < 0 || nStartBucket >= limit) return nullptr;
    for (int b = nStartBucket; b < limit; ++b) {
        // Left one past the bucket examined, so GetNextAssoc resumes there: a first item in bucket
        // 4 gives cursor 5.
        rCursor = b + 1;
        if (m_pHashTable[b] != nullptr) return m_pHashTable[b];
    }
    return nullptr;
}

void* CHash::GetNextAssoc(CHashItem*& rItem, int& rCursor, int nBucketLimit) const {
    const int limit = Limit(nBucketLimit);
    // A cursor equal to the limit is valid: it means the last bucket's chain is still being
    // walked.
    if (rItem == nullptr || m_pHashTable == nullptr || rCursor < 0 || rCursor > limit) return nullptr;
    void* value = rItem->pValue;
    rItem = rItem->pNext;
    while (rItem == nullptr && rCursor < limit) rItem = m_pHashTable[rCursor++];
    return value;
}

void CHash::ResetIteration() {
    m_nIterBucket = 0;
    m_pIterNext = nullptr;
}

// A null m_pIterNext means the current chain is used up, and m_nIterBucket is the next bucket to
// open. The end shows as a null rItem, since a stored value may itself be null. Call
// ResetIteration to start again.
void* CHash::GetNext(CHashItem*& rItem) {
    rItem = nullptr;
    if (m_pHashTable == nullptr || m_nCount == 0) return nullptr;
    CHashItem* item = m_pIterNext;
    while (item == nullptr && m_nIterBucket < m_nHashSize) item = m_pHashTable[m_nIterBucket++];
    if (item == nullptr) return nullptr;
    m_pIterNext = item->pNext;
    rItem = item;
    return item->pValue;
}
