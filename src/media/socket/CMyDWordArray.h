#pragma once
// A growable array of 32-bit values (the session's user list). No locking.

#include <cstdint>

class CMyDWordArray {
public:
    CMyDWordArray() = default;
    ~CMyDWordArray();
    CMyDWordArray(const CMyDWordArray&) = delete;
    CMyDWordArray& operator=(const CMyDWordArray&) = delete;

    // nGrowBy -1 keeps the current step; 0 lets the step follow the size (size / 8 within
    // 4 … 1024). New values are zero.
    void SetSize(int nNewSize, int nGrowBy = -1);
    int Add(uint32_t value);
    void RemoveAt(int nIndex, int nCount = 1);
    int GetSize() const { return m_nSize; }
    int GetMaxSize() const { return m_nMaxSize; }
    uint32_t* GetData() { return m_pData; }
    const uint32_t* GetData() const { return m_pData; }
    uint32_t& operator[](int nIndex);
    uint32_t operator[](int nIndex) const;

private:
    uint32_t* m_pData = nullptr;
    int m_nSize = 0;
    int m_nMaxSize = 0;
    int m_nGrowBy = 0;
};
