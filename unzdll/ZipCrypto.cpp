/*
 * Decrypts with a key stream that depends on every plain byte so far, so the password, the header
 * and the data must pass through one ZipDecrypter in that order.
 */
#include "unzdll/ZipCrypto.h"
#include <zlib.h>

namespace unz {
namespace {
const z_crc_t* crcTable() {
    static const z_crc_t* table = get_crc_table();
    return table;
}
uint32_t crcByte(uint32_t crc, uint8_t b) {
    return crcTable()[(crc ^ b) & 0xFF] ^ (crc >> 8);
}
}  // namespace

ZipDecrypter::ZipDecrypter(const std::string& password) : keys_{0x12345678, 0x23456789, 0x34567890} {
    for (char c : password) update(static_cast<uint8_t>(c));
}

// Each key feeds the next, so the order of these steps matters.
void ZipDecrypter::update(uint8_t plain) {
    keys_[0] = crcByte(keys_[0], plain);
    keys_[1] = (keys_[1] + (keys_[0] & 0xFF)) * 134775813u + 1;
    keys_[2] = crcByte(keys_[2], static_cast<uint8_t>(keys_[1] >> 24));
}

uint8_t ZipDecrypter::streamByte() const {
    const uint32_t t = (keys_[2] | 2) & 0xFFFF;  // unsigned: the product overflows int
    return static_cast<uint8_t>((t * (t ^ 1)) >> 8);
}

void ZipDecrypter::decrypt(uint8_t* data, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        data[i] ^= streamByte();
        // The keys advance on the decrypted byte, hence after the XOR.
        update(data[i]);
    }
}

bool ZipDecrypter::acceptHeader(uint8_t* header, uint8_t check) {
    decrypt(header, kHeaderSize);
    // One byte is compared, so a wrong password can still pass.
    return header[kHeaderSize - 1] == check;
}

}  // namespace unz
