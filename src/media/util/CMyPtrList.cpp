/*
 * Nodes are carved from blocks and recycled through a free list, so adding an element allocates
 * only when that list is empty. NewNode and FreeNode do the pooling and the counting, while the
 * public methods link and unlink the neighbours. A POSITION is the node's own address, valid until
 * that node is removed or the list is emptied.
 */
#include "media/util/CMyPtrList.h"

#include "media/util/AVUtil.h"

CMyPtrList::CMyPtrList(int nBlockSize) : m_nBlockSize(nBlockSize) {}

CMyPtrList::~CMyPtrList() { RemoveAll(); }

void CMyPtrList::RemoveAll() {
    m_nCount = 0;
    // The free list is dropped too, because its nodes lie inside the blocks about to be freed.
    m_pNodeHead = m_pNodeTail = m_pNodeFree = nullptr;
    if (m_pBlocks != nullptr) m_pBlocks->FreeDataChain();
    m_pBlocks = nullptr;
}

// Sets the new node's own links only; the caller must still point the neighbours, or the head and
// tail, at it.
CMyPtrList::CNode* CMyPtrList::NewNode(CNode* pPrev, CNode* pNext) {
    if (m_pNodeFree == nullptr) {
        AV_ASSERT(m_nBlockSize > 0);
        CMyPlex* block = CMyPlex::Create(m_pBlocks, static_cast<size_t>(m_nBlockSize), sizeof(CNode));
        // Chain the block's nodes onto the free list so that its first node is taken first.
        CNode* node = static_cast<CNode*>(block->data()) + (m_nBlockSize - 1);
        // Runs backwards: for a block of 10, node 9 is pushed first and ends the list, and node 0
        // is pushed last and ends up in front.
        for (int i = m_nBlockSize - 1; i >= 0; --i, --node) {
            node->pNext = m_pNodeFree;
            m_pNodeFree = node;
        }
    }
    AV_ASSERT(m_pNodeFree != NULL);
    CNode* node = m_pNodeFree;
    m_pNodeFree = m_pNodeFree->pNext;
    node->pPrev = pPrev;
    node->pNext = pNext;
    node->data = nullptr;
    m_nCount++;
    AV_ASSERT(m_nCount > 0);
    return node;
}

// The node must already be unlinked, since its pNext is overwritten to join the free list.
void CMyPtrList::FreeNode(CNode* pNode) {
    pNode->pNext = m_pNodeFree;
    m_pNodeFree = pNode;
    m_nCount--;
    AV_ASSERT(m_nCount >= 0);
    // An empty list keeps no memory.
    if (m_nCount == 0) RemoveAll();
}

CMyPtrList::POSITION CMyPtrList::AddHead(void* newElement) {
    CNode* node = NewNode(nullptr, m_pNodeHead);
    node->data = newElement;
    if (m_pNodeHead != nullptr)
        m_pNodeHead->pPrev = node;
    else
        m_pNodeTail = node;
    m_pNodeHead = node;
    return node;
}

CMyPtrList::POSITION CMyPtrList::AddTail(void* newElement) {
    CNode* node = NewNode(m_pNodeTail, nullptr);
    node->data = newElement;
    if (m_pNodeTail != nullptr)
        m_pNodeTail->pNext = node;
    else
        m_pNodeHead = node;
    m_pNodeTail = node;
    return node;
}

CMyPtrList::POSITION CMyPtrList::InsertAfter(POSITION pOldNode, void* newElement) {
    if (pOldNode == nullptr) return AddTail(newElement);
    CNode* node = NewNode(pOldNode, pOldNode->pNext);
    node->data = newElement;
    if (pOldNode->pNext != nullptr) {
        pOldNode->pNext->pPrev = node;
    } else {
        // A node without a follower must be this list's tail; a position from another list stops
        // here.
        AV_ASSERT(pOldNode == m_pNodeTail);
        m_pNodeTail = node;
    }
    pOldNode->pNext = node;
    return node;
}

void* CMyPtrList::RemoveHead() {
    AV_ASSERT(m_pNodeHead != NULL);
    CNode* old = m_pNodeHead;
    void* data = old->data;
    m_pNodeHead = old->pNext;
    if (m_pNodeHead != nullptr)
        m_pNodeHead->pPrev = nullptr;
    else
        m_pNodeTail = nullptr;
    // Comes last: it reuses the node's link and, for the final element, frees the block, so the
    // data was copied out before.
    FreeNode(old);
    return data;
}

// Each end is tested on its own, so a sole node, being both head and tail, sets both to null
// without touching a neighbour.
void CMyPtrList::RemoveAt(POSITION position) {
    AV_ASSERT(position != NULL);
    if (position == m_pNodeHead)
        m_pNodeHead = position->pNext;
    else
        position->pPrev->pNext = position->pNext;
    if (position == m_pNodeTail)
        m_pNodeTail = position->pPrev;
    else
        position->pNext->pPrev = position->pPrev;
    FreeNode(position);
}

void* CMyPtrList::GetNext(POSITION& rPosition) const {
    AV_ASSERT(rPosition != NULL);
    CNode* node = rPosition;
    // The position has moved on before the data is returned, so a caller that kept the old one may
    // remove it and continue the walk.
    rPosition = node->pNext;
    return node->data;
}

void* CMyPtrList::GetPrev(POSITION& rPosition) const {
    AV_ASSERT(rPosition != NULL);
    CNode* node = rPosition;
    rPosition = node->pPrev;
    return node->data;
}

// Blocks go back only when the list empties: with 10 nodes a block, 11 elements take two blocks,
// and both remain when one element is left.
int CMyPtrList::GetBlockCount() const {
    int blocks = 0;
    for (const CMyPlex* plex = m_pBlocks; plex != nullptr; plex = plex->pNext) blocks++;
    return blocks;
}
