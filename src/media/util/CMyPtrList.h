#pragma once
// A doubly linked list of pointers whose nodes come from blocks of `nBlockSize` nodes.
// The list does not own the data it points to. It does no locking: its owner guards it.

#include "media/util/CMyPlex.h"

class CMyPtrList {
public:
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        void* data;
    };
    using POSITION = CNode*;

    explicit CMyPtrList(int nBlockSize = 10);
    virtual ~CMyPtrList();
    CMyPtrList(const CMyPtrList&) = delete;
    CMyPtrList& operator=(const CMyPtrList&) = delete;

    POSITION AddHead(void* newElement);
    POSITION AddTail(void* newElement);
    // After `pOldNode`; a null node appends at the tail.
    POSITION InsertAfter(POSITION pOldNode, void* newElement);

    // The list must not be empty (test GetCount() first).
    void* RemoveHead();
    void RemoveAt(POSITION position);
    void RemoveAll();

    void* GetHead() const { return m_pNodeHead != nullptr ? m_pNodeHead->data : nullptr; }
    void* GetTail() const { return m_pNodeTail != nullptr ? m_pNodeTail->data : nullptr; }
    POSITION GetHeadPosition() const { return m_pNodeHead; }
    POSITION GetTailPosition() const { return m_pNodeTail; }
    // The data at `rPosition`; the position moves to the next (previous) node.
    void* GetNext(POSITION& rPosition) const;
    void* GetPrev(POSITION& rPosition) const;

    int GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    // Number of node blocks currently allocated (0 whenever the list is empty).
    int GetBlockCount() const;

private:
    CNode* NewNode(CNode* pPrev, CNode* pNext);
    void FreeNode(CNode* pNode);

    CNode* m_pNodeHead = nullptr;
    CNode* m_pNodeTail = nullptr;
    int m_nCount = 0;
    CNode* m_pNodeFree = nullptr;
    CMyPlex* m_pBlocks = nullptr;
    int m_nBlockSize;
};
