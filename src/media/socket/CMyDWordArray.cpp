/*
 * Keeps 32-bit values in one heap block with spare room at its end. SetSize does all allocation,
 * and Add goes through it to append, while RemoveAt closes gaps in place. Growth moves the block,
 * so pointers and references into it do not survive an Add or SetSize that reallocates.
 */
#include "media/socket/CMyDWordArray.h"

#include "media/util/AVUtil.h"

#include <algorithm>
#include <cstring>

CMyDWordArray::~CMyDWordArray() { delete[] m_pData; }

void CMyDWordArray::SetSize(int nNewSize, int nGrowBy) {
    AV_ASSERT(nNewSize >= 0);
    if (nGrowBy != -1) m_nGrowBy = nGrowBy;
    // Size 0 frees the block, whereas other reductions keep the capacity.
    if (nNewSize == 0) {
        delete[] m_pData;
        m_pData = nullptr;
        m_nSize = m_nMaxSize = 0;
        return;
    }
    if (m_pData == nullptr) {
        m_pData = new uint32_t[static_cast<size_t>(nNewSize)]();
        m_nSize = m_nMaxSize = nNewSize;
        return;
    }
    if (nNewSize <= m_nMaxSize) {
        // Slots past the old size may still hold removed values, so they are cleared before they
        // count again.
        if (nNewSize > m_nSize)
            std::memset(m_pData + m_nSize, 0, static_cast<size_t>(nNewSize - m_nSize) * sizeof(uint32_t));
        m_nSize = nNewSize;
        return;
    }
    int step = m_nGrowBy;
    // A full array of 40 gets step 5, so growing to 41 allocates 45. At size 8 the quotient 1 is
    // raised to 4, giving 12.
    if (step == 0) step = std::clamp(m_nSize / 8, 4, 1024);
    const int nNewMax = std::max(nNewSize, m_nMaxSize + step);
    AV_ASSERT(nNewMax >= m_nMaxSize);
    AV_ASSERT(nNewSize > m_nSize);
    auto* grown = new uint32_t[static_cast<size_t>(nNewMax)]();
    std::memcpy(grown, m_pData, static_cast<size_t>(m_nSize) * sizeof(uint32_t));
    delete[] m_pData;
    m_pData = grown;
    m_nSize = nNewSize;
    m_nMaxSize = nNewMax;
}

// Returns the new size, so the value's index is the result minus one.
int CMyDWordArray::Add(uint32_t value) {
    const int index = m_nSize;
    SetSize(index + 1);
    m_pData[index] = value;
    return m_nSize;
}

void CMyDWordArray::RemoveAt(int nIndex, int nCount) {
    AV_ASSERT(nIndex >= 0);
    AV_ASSERT(nCount >= 0);
    AV_ASSERT(nIndex + nCount <= m_nSize);
    const int after = m_nSize - (nIndex + nCount);
    if (after > 0)
        std::memmove(m_pData + nIndex, m_pData + nIndex + nCount, static_cast<size_t>(after) * sizeof(uint32_t));
    m_nSize -= nCount;
}

uint32_t& CMyDWordArray::operator[](int nIndex) {
    AV_ASSERT(nIndex >= 0 && nIndex < m_nSize);
    return m_pData[nIndex];
}

uint32_t CMyDWordArray::operator[](int nIndex) const {
    AV_ASSERT(nIndex >= 0 && nIndex < m_nSize);
    return m_pData[nIndex];
}
