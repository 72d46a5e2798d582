#pragma once
// Writes the carried distribution of Payload.h after a one-file program's image.
// Host side (mksaver, tests): standard containers, throws std::runtime_error.
#include <cstdint>
#include <string>
#include <vector>

namespace onefile {

using Bytes = std::vector<std::uint8_t>;

struct CarriedFile {
    std::string name;  // as in Payload.h: "/" between folders
    Bytes data;
    Bytes deflated;  // raw deflate of data, carried instead when not empty
};

// `stub` is the one-file program as built: a PE image that neither carries files
// nor is signed (a signature goes on the finished program). Returns the program
// with `files` appended, padded to a multiple of 8 bytes.
Bytes appendPayload(const Bytes& stub, const std::vector<CarriedFile>& files);

// The COFF header's time stamp of a PE program.
std::uint32_t timeStamp(const Bytes& program);
void setTimeStamp(Bytes& program, std::uint32_t stamp);

}  // namespace onefile
