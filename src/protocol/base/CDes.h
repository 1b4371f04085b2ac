#pragma once
// DES block cipher (encryption only), ECB over zero-padded text, with the hexadecimal text of
// the result. Bits are handled one per byte for plainness; meant for short texts. One object
// serves one encryption (about 67 kB: keep it on the heap).

#include <cstddef>
#include <cstdint>

class CDes {
public:
    static constexpr size_t kMaxTextLength = 4096;  // bytes of plain text one object takes

    CDes();

    // The first 8 bytes of the key (zero-extended when shorter); parity bits are ignored.
    void SetKey(const unsigned char* pKey, size_t nLength);
    // Encrypts one 8-byte block with the current key.
    void EncryptBlock(const unsigned char pIn[8], unsigned char pOut[8]);
    // Encrypts the whole text block by block, the last block zero-filled. False (nothing
    // encrypted) for an empty text or one longer than kMaxTextLength.
    bool EncryptAll(const unsigned char* pText, size_t nLength);
    // Upper-case hexadecimal text of the last EncryptAll, 16 digits per block.
    const char* GetHexResult() const { return m_szHexResult; }

private:
    unsigned char m_subKeys[16][48];
    unsigned char m_cipher[2 * kMaxTextLength];
    char m_szHexResult[4 * kMaxTextLength + 1];
    unsigned char m_bits[8 * kMaxTextLength];
    size_t m_nCipherLength = 0;
};
