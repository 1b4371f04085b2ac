#pragma once
// A hash table from integer keys to pointers, spread by the square of the key. Key 0 is
// never stored. A second item with an existing key does not replace the first: lookups
// keep finding the older one. The table does not own its values and does no locking.

class CHash {
public:
    struct CHashItem {
        int nKey = -1;
        void* pValue = nullptr;
        CHashItem* pNext = nullptr;
    };

    CHash();                        // 10 buckets
    explicit CHash(int nHashSize);  // 100 buckets when given 0 (or less)
    virtual ~CHash();
    CHash(const CHash&) = delete;
    CHash& operator=(const CHash&) = delete;

    // (Re)makes the empty bucket array; must run before the first SetAt.
    bool InitHashTable();
    bool SetAt(int nKey, void* pValue);
    void* Lookup(int nKey) const;
    void* RemoveKey(int nKey);
    int GetCount() const { return m_nCount; }
    int GetHashTableSize() const { return m_nHashSize; }

    // External iteration over buckets [nStartBucket, limit); limit 0 means all buckets.
    // Returns the first item found; rCursor is left at the bucket after the last one examined.
    CHashItem* GetStartPosition(int nStartBucket, int& rCursor, int nBucketLimit = 0) const;
    // The value of rItem; rItem moves on to the next item (in its bucket, then in the
    // following non-empty buckets below the limit), or to null at the end.
    void* GetNextAssoc(CHashItem*& rItem, int& rCursor, int nBucketLimit = 0) const;

    // Internal iteration. Removing the item just returned (RemoveKey) is safe during a walk.
    void ResetIteration();
    void* GetNext(CHashItem*& rItem);

    void RemoveAll();

    // The bucket a key falls into for a table of `nHashSize` buckets.
    static unsigned BucketOf(int nKey, int nHashSize) {
        const unsigned k = static_cast<unsigned>(nKey);
        return (k * k) % static_cast<unsigned>(nHashSize);
    }

private:
    int Limit(int nBucketLimit) const;

    int m_nCount = 0;
    int m_nHashSize;
    CHashItem** m_pHashTable = nullptr;
    int m_nIterBucket = 0;
    CHashItem* m_pIterNext = nullptr;
};
