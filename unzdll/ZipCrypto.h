#pragma once
// Traditional zip encryption (the one with a 12-byte header), decrypting side.
#include <cstddef>
#include <cstdint>
#include <string>

namespace unz {

class ZipDecrypter {
public:
    static constexpr size_t kHeaderSize = 12;

    explicit ZipDecrypter(const std::string& password);
    // Decrypts the header in place; true when its last byte equals check.
    bool acceptHeader(uint8_t* header, uint8_t check);
    void decrypt(uint8_t* data, size_t n);

private:
    void update(uint8_t plain);
    uint8_t streamByte() const;
    uint32_t keys_[3];
};

}  // namespace unz
