// The one-file program's deflate decoder against zlib's encoder, and on damaged
// streams.
#include "setup/onefile/Inflate.h"
#include "tools/zipwrite/ZipWriter.h"

#include <gtest/gtest.h>

#include <random>

using zipwrite::Bytes;

namespace {

// Text-like, random and repetitive parts: literals, long matches, far distances.
Bytes sample(std::size_t size, unsigned seed) {
    // The standard fixes the output of mt19937 for a given seed, so a failure comes back with the
    // same size and seed.
    std::mt19937 rng(seed);
    Bytes b;
    const std::string words[] = {"screen ", "saver ", "ribbons ", "setup ", "\r\n", "UNZDLL "};
    while (b.size() < size) {
        switch (rng() % 4) {
        case 0:
            for (char c : words[rng() % 6]) b.push_back(static_cast<std::uint8_t>(c));
            break;
        case 1:
            for (int i = 0; i < 40; ++i) b.push_back(static_cast<std::uint8_t>(rng()));
            break;
        case 2:
            // Copies 300 bytes from 29,001 to 30,000 bytes back, just inside deflate's window of
            // 32,768. With 30,000 bytes or fewer so far nothing is added and the loop draws again.
            if (b.size() > 30000) {
                const std::size_t from = b.size() - 30000 + rng() % 1000;
                for (int i = 0; i < 300; ++i) b.push_back(b[from + i]);
            }
            break;
        default: b.insert(b.end(), 200, static_cast<std::uint8_t>('a' + rng() % 3));
        }
    }
    // The last part can overshoot, so it is cut to the exact size. For size 0 the loop never runs.
    b.resize(size);
    return b;
}

TEST(Inflate, DecodesWhatZlibEncodesAtEveryLevel) {
    for (std::size_t size :
         {std::size_t(0), std::size_t(1), std::size_t(100), std::size_t(70000), std::size_t(300000)}) {
        const Bytes data = sample(size, static_cast<unsigned>(size));
        // Levels 0, 3, 6 and 9. Level 0 stores the data uncompressed, and as a stored block holds
        // at most 65,535 bytes, the two largest sizes need several.
        for (int level = 0; level <= 9; level += 3) {
            SCOPED_TRACE(std::to_string(size) + " bytes, level " + std::to_string(level));
            const Bytes packed = zipwrite::deflateRaw(data, level);
            // One byte more than inflateRaw is told about, so that a write past the end changes
            // the marker.
            Bytes out(data.size() + 1, 0xEE);
            ASSERT_TRUE(onefile::inflateRaw(packed.data(), packed.size(), out.data(), data.size()));
            EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
            EXPECT_EQ(out.back(), 0xEE) << "nothing written past the end";
        }
    }
}

TEST(Inflate, RefusesAnotherLengthAndCutStreams) {
    const Bytes data = sample(5000, 7);
    const Bytes packed = zipwrite::deflateRaw(data, 9);
    Bytes out(data.size() + 10);
    // The length must match exactly: one byte less leaves no room for the last byte, one more is
    // never filled. `out` is larger than both.
    EXPECT_FALSE(onefile::inflateRaw(packed.data(), packed.size(), out.data(), data.size() - 1));
    EXPECT_FALSE(onefile::inflateRaw(packed.data(), packed.size(), out.data(), data.size() + 1));
    // Tries every shorter prefix, the empty one included; none may pass as a complete stream.
    for (std::size_t cut = 0; cut < packed.size(); ++cut)
        EXPECT_FALSE(onefile::inflateRaw(packed.data(), cut, out.data(), data.size())) << "cut to " << cut;
}

// Damage may still decode (the CRC then tells), but never past either buffer:
// run under the sanitizers in the fuzzing build, and checked here by a guard.
TEST(Inflate, DamagedStreamsStayInsideTheirBuffers) {
    const Bytes data = sample(3000, 3);
    for (int level : {1, 9}) {
        const Bytes packed = zipwrite::deflateRaw(data, level);
        for (std::size_t i = 0; i < packed.size(); ++i) {
            // Flips the lowest bit, a bit in the upper half, or all eight bits of one byte at a
            // time.
            for (std::uint8_t flip : {0x01, 0x10, 0xFF}) {
                Bytes damaged = packed;
                damaged[i] ^= flip;
                Bytes out(data.size() + 16, 0xEE);
                onefile::inflateRaw(damaged.data(), damaged.size(), out.data(), data.size());
                for (std::size_t k = data.size(); k < out.size(); ++k) ASSERT_EQ(out[k], 0xEE) << i;
            }
        }
    }
    // 0x07 has its three lowest bits set: bit 0 marks the last block, and bits 1 and 2 give type
    // 3, which deflate reserves.
    const std::uint8_t reserved[] = {0x07, 0x00};  // block type 3
    std::uint8_t out[4];
    EXPECT_FALSE(onefile::inflateRaw(reserved, sizeof reserved, out, sizeof out));
    // LEN is 4 and NLEN should be its complement, 0xFFFB, but is 0. The four data bytes are there
    // and would fit `out`, so only that comparison can refuse the stream.
    const std::uint8_t badStored[] = {0x01, 0x04, 0x00, 0x00, 0x00, 'a', 'b', 'c', 'd'};  // LEN and NLEN disagree
    EXPECT_FALSE(onefile::inflateRaw(badStored, sizeof badStored, out, sizeof out));
    // The copy asks for data from 2 bytes back when only one byte has been written.
    const std::uint8_t farBack[] = {0x63, 0x00, 0x42, 0x00, 0x00};  // fixed: 'a'-ish, then a distance beyond
    EXPECT_FALSE(onefile::inflateRaw(farBack, sizeof farBack, out, sizeof out));
}

}  // namespace
