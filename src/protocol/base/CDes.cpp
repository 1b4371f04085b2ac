/*
 * Encrypts short texts with DES in ECB mode. SetKey expands the key into sixteen 48-bit subkeys;
 * EncryptAll cuts the text into blocks, passes each through EncryptBlock and leaves the cipher
 * bytes, their bits and their hexadecimal text in the object. SetKey has to come before the
 * encryption that is to use its key. Inside, an array of bits holds a single 0 or 1 per byte, most
 * significant bit first, so a permutation is a plain table copy.
 */
#include "protocol/base/CDes.h"

#include <cstring>

namespace {

// Tables of the standard, 1-based bit positions.
constexpr unsigned char kIP[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                                   62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                                   57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                                   61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
// Inverse of kIP: kIP puts input bit 58 at output bit 1, and entry 58 here is 1, which puts it
// back.
constexpr unsigned char kFP[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                                   38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                                   36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                                   34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
// Widens a 32-bit half to 48 bits: each group of six takes four bits plus the neighbour on either
// side, wrapping at the ends, so the first group is 32 and 1 to 5.
constexpr unsigned char kE[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                                  12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                                  22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
constexpr unsigned char kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                  2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// Picks 56 of the 64 key bits; positions 8, 16 and so on up to 64 do not occur, so the lowest bit
// of each key byte has no effect.
constexpr unsigned char kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                                    35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                                    46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
// Applied to both rotated halves at once: the first 24 entries draw on positions 1 to 28, the
// other 24 on positions 29 to 56.
constexpr unsigned char kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                    26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                    51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// The shifts add up to 28, a full turn of a half, and none exceeds 2, which rotateLeft relies on.
constexpr unsigned char kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
constexpr unsigned char kS[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8, 14, 6,  11, 3,  4, 9, 7, 2,  13, 12, 0, 5, 10, 3,  13, 4,  7, 15, 2,  8, 14, 12, 0, 1, 10, 6, 9, 11, 5,
     0,  14, 7, 11, 10, 4,  13, 1, 5, 8, 12, 6,  9,  3, 2, 15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6, 7, 12, 0, 5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0, 8, 13, 3,  12, 9, 7, 5, 10, 6, 1, 13, 0,  11, 7, 4, 9, 1,  10, 14, 3, 5, 12, 2,  15, 8, 6,
     1, 4,  11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5,  9, 2, 6,  11, 13, 8, 1, 4, 10, 7,  9,  5, 0, 15, 14, 2,  3, 12},
    {13, 2, 8, 4, 6,  15, 11, 1, 10, 9,  3,  14, 5, 0, 12, 7, 1, 15, 13, 8, 10, 3, 7,  4,  12, 5, 6, 11, 0, 14, 9, 2, 7,
     11, 4, 1, 9, 12, 14, 2,  0, 6,  10, 13, 15, 3, 5, 8,  2, 1, 14, 7,  4, 10, 8, 13, 15, 12, 9, 0, 3,  5, 6,  11}};

void bytesToBits(const unsigned char* bytes, size_t count, unsigned char* bits) {
    for (size_t i = 0; i < count * 8; ++i) bits[i] = (bytes[i / 8] >> (7 - i % 8)) & 1;
}

void bitsToBytes(const unsigned char* bits, size_t count, unsigned char* bytes) {
    for (size_t i = 0; i < count; ++i) {
        unsigned char b = 0;
        for (int j = 0; j < 8; ++j) b = static_cast<unsigned char>(b << 1 | bits[i * 8 + j]);
        bytes[i] = b;
    }
}

// N comes from the table and sets how many entries out receives. in and out must not overlap,
// since an entry written early may still be read later.
template <size_t N>
void permute(const unsigned char (&table)[N], const unsigned char* in, unsigned char* out) {
    for (size_t i = 0; i < N; ++i) out[i] = in[table[i] - 1];
}

// half is 28 entries, count 1 or 2. The leading entries are saved first because the move
// overwrites them; memmove is needed as source and destination overlap.
void rotateLeft(unsigned char* half, int count) {
    unsigned char saved[2];
    std::memcpy(saved, half, count);
    std::memmove(half, half + count, 28 - count);
    std::memcpy(half + 28 - count, saved, count);
}

}  // namespace

CDes::CDes() {
    std::memset(m_subKeys, 0, sizeof(m_subKeys));
    std::memset(m_cipher, 0, sizeof(m_cipher));
    std::memset(m_szHexResult, 0, sizeof(m_szHexResult));
    std::memset(m_bits, 0, sizeof(m_bits));
}

void CDes::SetKey(const unsigned char* pKey, size_t nLength) {
    unsigned char key[8] = {};
    if (pKey != nullptr) std::memcpy(key, pKey, nLength < 8 ? nLength : 8);
    unsigned char keyBits[64];
    bytesToBits(key, 8, keyBits);
    unsigned char cd[56];
    permute(kPC1, keyBits, cd);
    for (int round = 0; round < 16; ++round) {
        // cd is carried from round to round, so the shifts accumulate: by the third round each
        // half has turned by 1 + 1 + 2 = 4.
        rotateLeft(cd, kShifts[round]);
        rotateLeft(cd + 28, kShifts[round]);
        permute(kPC2, cd, m_subKeys[round]);
    }
}

// Reads pIn completely before the first write to pOut, so both may be the same array.
void CDes::EncryptBlock(const unsigned char pIn[8], unsigned char pOut[8]) {
    unsigned char block[64];
    unsigned char lr[64];
    bytesToBits(pIn, 8, block);
    permute(kIP, block, lr);
    unsigned char* left = lr;
    unsigned char* right = lr + 32;
    for (int round = 0; round < 16; ++round) {
        unsigned char expanded[48];
        permute(kE, right, expanded);
        for (int i = 0; i < 48; ++i) expanded[i] ^= m_subKeys[round][i];
        unsigned char substituted[32];
        for (int box = 0; box < 8; ++box) {
            const unsigned char* six = expanded + box * 6;
            const int row = six[0] << 1 | six[5];
            // The outer two bits choose one of four rows, the inner four one of sixteen columns:
            // 1,0,1,1,0,1 gives row 3 and column 6, entry 54, which in the first box is 1 and is
            // written out as 0,0,0,1.
            const int column = six[1] << 3 | six[2] << 2 | six[3] << 1 | six[4];
            const unsigned char value = kS[box][row * 16 + column];
            for (int j = 0; j < 4; ++j) substituted[box * 4 + j] = (value >> (3 - j)) & 1;
        }
        unsigned char f[32];
        permute(kP, substituted, f);
        for (int i = 0; i < 32; ++i) {
            // The new right half needs the old left one, so it is computed before left takes over
            // the old right value.
            const unsigned char next = left[i] ^ f[i];
            left[i] = right[i];
            right[i] = next;
        }
    }
    // The halves are swapped once more before the final permutation.
    unsigned char preOutput[64];
    std::memcpy(preOutput, right, 32);
    std::memcpy(preOutput + 32, left, 32);
    permute(kFP, preOutput, block);
    bitsToBytes(block, 8, pOut);
}

bool CDes::EncryptAll(const unsigned char* pText, size_t nLength) {
    if (pText == nullptr || nLength == 0 || nLength > kMaxTextLength) return false;
    const size_t blocks = (nLength + 7) / 8;
    for (size_t b = 0; b < blocks; ++b) {
        unsigned char plain[8] = {};
        // Ten bytes make two blocks with takes of 8 and 2; the other six bytes of the second stay
        // zero from the initialiser.
        const size_t take = nLength - b * 8 < 8 ? nLength - b * 8 : 8;
        std::memcpy(plain, pText + b * 8, take);
        EncryptBlock(plain, m_cipher + b * 8);
    }
    m_nCipherLength = blocks * 8;
    bytesToBits(m_cipher, m_nCipherLength, m_bits);
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < m_nCipherLength; ++i) {
        m_szHexResult[2 * i] = kHex[m_cipher[i] >> 4];
        m_szHexResult[2 * i + 1] = kHex[m_cipher[i] & 0x0F];
    }
    // Ends the text here, since a longer earlier result may leave digits behind it.
    m_szHexResult[2 * m_nCipherLength] = '\0';
    return true;
}
