#include "setup/onefile/Inflate.h"

namespace onefile {
namespace {

constexpr int kMaxBits = 15;

// A canonical Huffman code: how many codes of each length, and the symbols
// in code order.
struct Code {
    std::uint16_t count[kMaxBits + 1];
    std::uint16_t symbol[288];
};

// Extra bits and base value of length symbol i (0..28) and distance symbol i
// (0..29), computed rather than tabled: the one-file program carries no tables.
int lengthExtra(int i) {
    return i < 8 || i == 28 ? 0 : (i - 4) >> 2;
}

int distanceExtra(int i) {
    return i < 2 ? 0 : (i >> 1) - 1;
}

unsigned lengthBase(int i) {
    if (i == 28) return 258;
    unsigned base = 3;
    for (int k = 0; k < i; ++k) base += 1u << lengthExtra(k);
    return base;
}

unsigned distanceBase(int i) {
    unsigned base = 1;
    for (int k = 0; k < i; ++k) base += 1u << distanceExtra(k);
    return base;
}

class State {
public:
    State(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t outSize)
        : in_(in), inSize_(inSize), out_(out), outSize_(outSize) {}

    bool run() {
        for (int last = 0; !last;) {
            last = bits(1);
            const int type = bits(2);
            const bool ok = type == 0 ? stored() : type == 1 ? fixed() : type == 2 ? dynamic() : false;
            if (!ok || bad_) return false;
        }
        return outPos_ == outSize_;
    }

private:
    int bits(int n) {
        while (bitCount_ < n) {
            if (inPos_ == inSize_) {
                bad_ = true;
                return 0;
            }
            bitBuf_ |= static_cast<std::uint32_t>(in_[inPos_++]) << bitCount_;
            bitCount_ += 8;
        }
        const int v = static_cast<int>(bitBuf_ & ((1u << n) - 1));
        bitBuf_ >>= n;
        bitCount_ -= n;
        return v;
    }

    bool stored() {
        bitBuf_ = 0;
        bitCount_ = 0;
        if (inSize_ - inPos_ < 4) return false;
        const unsigned len = in_[inPos_] | (in_[inPos_ + 1] << 8);
        const unsigned nlen = in_[inPos_ + 2] | (in_[inPos_ + 3] << 8);
        inPos_ += 4;
        if (len != (~nlen & 0xFFFF) || inSize_ - inPos_ < len || outSize_ - outPos_ < len) return false;
        for (unsigned i = 0; i < len; ++i) out_[outPos_++] = in_[inPos_++];
        return true;
    }

    int decode(const Code& c) {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= kMaxBits; ++len) {
            code |= bits(1);
            const int count = c.count[len];
            if (code - count < first) return c.symbol[index + (code - first)];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        bad_ = true;
        return 0;
    }

    // False for an over-subscribed set of lengths; an incomplete one is taken
    // (a code that is not there fails when met).
    static bool build(Code& c, const std::uint8_t* length, int n) {
        for (int len = 0; len <= kMaxBits; ++len) c.count[len] = 0;
        for (int s = 0; s < n; ++s) c.count[length[s]]++;
        int left = 1;
        for (int len = 1; len <= kMaxBits; ++len) {
            left = (left << 1) - c.count[len];
            if (left < 0) return false;
        }
        std::uint16_t offset[kMaxBits + 2] = {0, 0};
        for (int len = 1; len <= kMaxBits; ++len)
            offset[len + 1] = static_cast<std::uint16_t>(offset[len] + c.count[len]);
        for (int s = 0; s < n; ++s)
            if (length[s]) c.symbol[offset[length[s]]++] = static_cast<std::uint16_t>(s);
        return true;
    }

    bool codes(const Code& lengths, const Code& distances) {
        for (;;) {
            int symbol = decode(lengths);
            if (bad_) return false;
            if (symbol < 256) {
                if (outPos_ == outSize_) return false;
                out_[outPos_++] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            if (symbol == 256) return true;
            symbol -= 257;
            if (symbol >= 29) return false;
            const std::size_t len = lengthBase(symbol) + bits(lengthExtra(symbol));
            const int d = decode(distances);
            if (bad_ || d >= 30) return false;
            const std::size_t dist = distanceBase(d) + bits(distanceExtra(d));
            if (bad_ || dist > outPos_ || outSize_ - outPos_ < len) return false;
            for (std::size_t i = 0; i < len; ++i, ++outPos_) out_[outPos_] = out_[outPos_ - dist];
        }
    }

    bool fixed() {
        std::uint8_t length[288];
        int s = 0;
        for (; s < 144; ++s) length[s] = 8;
        for (; s < 256; ++s) length[s] = 9;
        for (; s < 280; ++s) length[s] = 7;
        for (; s < 288; ++s) length[s] = 8;
        Code lengths, distances;
        build(lengths, length, 288);
        for (s = 0; s < 30; ++s) length[s] = 5;
        build(distances, length, 30);
        return codes(lengths, distances);
    }

    bool dynamic() {
        static const std::uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        const int nlen = bits(5) + 257, ndist = bits(5) + 1, ncode = bits(4) + 4;
        if (bad_ || nlen > 286 || ndist > 30) return false;
        std::uint8_t length[286 + 30] = {};
        for (int i = 0; i < ncode; ++i) length[kOrder[i]] = static_cast<std::uint8_t>(bits(3));
        Code lengthCode;
        if (bad_ || !build(lengthCode, length, 19)) return false;
        for (int i = 0; i < 19; ++i) length[i] = 0;
        for (int i = 0; i < nlen + ndist;) {
            const int symbol = decode(lengthCode);
            if (bad_) return false;
            if (symbol < 16) {
                length[i++] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            std::uint8_t value = 0;
            int repeat = 0;
            if (symbol == 16) {
                if (i == 0) return false;
                value = length[i - 1];
                repeat = 3 + bits(2);
            } else {
                repeat = symbol == 17 ? 3 + bits(3) : 11 + bits(7);
            }
            if (bad_ || i + repeat > nlen + ndist) return false;
            while (repeat--) length[i++] = value;
        }
        if (length[256] == 0) return false;
        Code lengths, distances;
        if (!build(lengths, length, nlen) || !build(distances, length + nlen, ndist)) return false;
        return codes(lengths, distances);
    }

    const std::uint8_t* in_;
    std::size_t inSize_, inPos_ = 0;
    std::uint8_t* out_;
    std::size_t outSize_, outPos_ = 0;
    std::uint32_t bitBuf_ = 0;
    int bitCount_ = 0;
    bool bad_ = false;
};

}  // namespace

bool inflateRaw(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t outSize) {
    return State(in, inSize, out, outSize).run();
}

}  // namespace onefile
