/*
 * Test-side copy of the storage format: encipherToHex zero-pads, enciphers under the fixed key and
 * writes upper-case hex, and decipherFromHex reverses those steps. Failures are recorded with
 * EXPECT and the function still returns.
 */
#include "fileformat.h"

#include "descipher.h"
#include "hextext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace welkrintest
{

std::string encipherToHex(const std::string& plain)
{
    std::vector<uint8_t> bytes(plain.begin(), plain.end());
    // Pads with zero bytes to whole blocks; for example, 13 bytes become 16, which is 32 hex
    // characters.
    bytes.resize(desPaddedLength(bytes.size()), 0);
    EXPECT_TRUE(fixedKeyCipher(DES_ENCIPHER, bytes.data(), bytes.size()));
    std::string hex(2 * bytes.size(), '?');
    hexEncodeUpper(bytes.data(), bytes.size(), hex.data());
    return hex;
}

std::string decipherFromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes(hex.size() / 2);
    // The hex must fill whole blocks; an odd trailing character is dropped by the halving above,
    // and decoding runs even after this check fails.
    EXPECT_EQ(hex.size() % (2 * DES_BLOCK_BYTES), 0u);
    EXPECT_TRUE(hexDecode(hex.data(), hex.size(), bytes.data()));
    EXPECT_TRUE(fixedKeyCipher(DES_DECIPHER, bytes.data(), bytes.size()));
    return std::string(bytes.begin(), bytes.end());
}

std::string untilFirstZero(const std::string& plain)
{
    // With no zero byte, find gives npos and the whole string is kept.
    return plain.substr(0, plain.find('\0'));
}

} // namespace welkrintest
