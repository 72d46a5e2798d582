// Test helper: joins a spanned set the way the kit's joiner reads it, checking every
// pointer of the central directory on the way (gtest expectations).
#pragma once

#include "tools/zipwrite/ZipWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace spanjoin {

using zipwrite::Bytes;

inline std::uint32_t get16(const Bytes& b, size_t at) {
    return b.at(at) | b.at(at + 1) << 8;
}
inline std::uint32_t get32(const Bytes& b, size_t at) {
    return get16(b, at) | get16(b, at + 2) << 16;
}

// Reads a set the way the kit's joiner does: a header with its name must lie whole on one
// volume (the volume may end early before it); data, extra fields and descriptors flow on.
class SetReader {
public:
    explicit SetReader(const std::vector<Bytes>& vols) : vols_(vols) {}
    void seek(size_t vol, size_t pos) {
        vol_ = vol;
        pos_ = pos;
    }
    Bytes whole(size_t n) {
        if (vols_.at(vol_).size() - pos_ < n) {
            if (pos_ != vols_[vol_].size()) throw std::runtime_error("header cut by a volume end");
            seek(vol_ + 1, 0);
            if (vol_ >= vols_.size() || vols_[vol_].size() < n) throw std::runtime_error("short header");
        }
        Bytes out(vols_[vol_].begin() + pos_, vols_[vol_].begin() + pos_ + n);
        pos_ += n;
        return out;
    }
    Bytes flowing(size_t n) {
        Bytes out;
        while (out.size() < n) {
            if (pos_ == vols_.at(vol_).size()) {
                seek(vol_ + 1, 0);
                if (vol_ >= vols_.size()) throw std::runtime_error("set ends early");
            }
            size_t k = std::min(n - out.size(), vols_[vol_].size() - pos_);
            out.insert(out.end(), vols_[vol_].begin() + pos_, vols_[vol_].begin() + pos_ + k);
            pos_ += k;
        }
        return out;
    }

private:
    const std::vector<Bytes>& vols_;
    size_t vol_ = 0, pos_ = 0;
};

inline void put32(Bytes& b, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Joins a set into one archive; checks every pointer of the central directory on the way.
inline Bytes join(const std::vector<Bytes>& vols) {
    const Bytes& last = vols.back();
    size_t e = last.size() - 22;
    while (get32(last, e) != 0x06054B50u) --e;
    Bytes end(last.begin() + e, last.end());
    EXPECT_EQ(get16(end, 4), vols.size() - 1) << "end record: this disk";
    const std::uint32_t total = get16(end, 10);

    SetReader r(vols);
    r.seek(get16(end, 6), get32(end, 16));
    std::vector<Bytes> central;
    for (std::uint32_t i = 0; i < total; ++i) {
        Bytes h = r.whole(46);
        EXPECT_EQ(get32(h, 0), 0x02014B50u);
        Bytes rest = r.whole(get16(h, 28) + get16(h, 30) + get16(h, 32));
        h.insert(h.end(), rest.begin(), rest.end());
        // The central record must point at this entry's local header.
        const Bytes& v = vols.at(get16(h, 34));
        const size_t at = get32(h, 42);
        EXPECT_EQ(get32(v, at), 0x04034B50u);
        EXPECT_EQ(Bytes(v.begin() + at + 30, v.begin() + at + 30 + get16(h, 28)),
                  Bytes(h.begin() + 46, h.begin() + 46 + get16(h, 28)));
        central.push_back(h);
    }

    Bytes out;
    r.seek(0, 0);
    EXPECT_EQ(get32(r.whole(4), 0), 0x08074B50u) << "spanning marker";
    for (Bytes& h : central) {
        Bytes lh = r.whole(30);
        EXPECT_EQ(get32(lh, 0), 0x04034B50u);
        Bytes name = r.whole(get16(lh, 26));
        put32(h, 42, static_cast<std::uint32_t>(out.size()));
        h[34] = h[35] = 0;
        out.insert(out.end(), lh.begin(), lh.end());
        out.insert(out.end(), name.begin(), name.end());
        Bytes body = r.flowing(get16(lh, 28) + get32(h, 20) + ((get16(lh, 6) & 8) ? 16 : 0));
        out.insert(out.end(), body.begin(), body.end());
    }
    const std::uint32_t cdStart = static_cast<std::uint32_t>(out.size());
    for (const Bytes& h : central) out.insert(out.end(), h.begin(), h.end());
    end[4] = end[5] = end[6] = end[7] = 0;
    end[8] = end[10];
    end[9] = end[11];
    put32(end, 16, cdStart);
    out.insert(out.end(), end.begin(), end.end());
    return out;
}

}  // namespace spanjoin
