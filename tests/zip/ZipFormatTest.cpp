// Bounds of the shared cursors and byte sources, and the record layouts
// against the stored sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "base/zip/ByteSource.h"
#include "base/zip/ZipRecords.h"

namespace {

// Tests the lowest layer of the zip code with inputs chosen to sit on or beyond its bounds.
// Sources are built over small vectors of known bytes, so a stray copy shows as a wrong value. The
// cursor tests drive a reader or writer past its end and then keep using it, because a failure
// must stick until a new cursor is made. The record tests send a filled record through a writer
// and the same buffer through a reader, with one layout function for both directions, so the two
// cannot disagree about field order.
constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

// A source that does not know its size.
class UnknownSize : public zipfmt::MemorySource {
public:
    using MemorySource::MemorySource;
    int64_t size() const override { return -1; }
};

TEST(ByteSource, HoldsOnlyWhatLiesInside) {
    const std::vector<uint8_t> bytes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The last row picks values that wrap or change sign. kMax + 2 wraps to 1, which would pass
    // for an end inside ten bytes, and 1 << 63 turns negative as an int64_t. An empty range is
    // inside at offset 10, the very end, but not at 11.
    struct Case {
        uint64_t offset, n;
        bool inside;
    } cases[] = {
        {0, 10, true},    {10, 0, true},    {9, 1, true},
        {11, 0, false},   {5, 6, false},    {0, 11, false},
        {kMax, 2, false}, {2, kMax, false}, {uint64_t{1} << 63, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << "+" << c.n);
        zipfmt::MemorySource src(bytes);
        EXPECT_EQ(src.holds(c.offset, c.n), c.inside);
        // Outside, nothing may be copied: the buffer holds at most 16 bytes.
        std::vector<uint8_t> got(std::min<uint64_t>(c.n, 16) + 1, 0xEE);
        // The length goes in uncapped, so a source that copied before checking would overrun the
        // buffer. The one extra element keeps got[0] valid when n is 0.
        EXPECT_EQ(src.readAt(c.offset, got.data(), static_cast<size_t>(c.n)), c.inside);
        if (c.inside)
            EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + static_cast<ptrdiff_t>(c.n)),
                      std::vector<uint8_t>(bytes.begin() + static_cast<ptrdiff_t>(c.offset),
                                           bytes.begin() + static_cast<ptrdiff_t>(c.offset + c.n)));
        else
            EXPECT_EQ(got[0], 0xEE) << "nothing copied";
    }
    UnknownSize unknown(bytes);
    uint8_t b = 0;
    // An empty range at 0 is the easiest to grant, so refusing it shows that -1 is not taken for a
    // huge unsigned size.
    EXPECT_FALSE(unknown.holds(0, 0));
    EXPECT_FALSE(unknown.readAt(0, &b, 1));
}

TEST(ByteSource, MemoryReadsStopAtTheEnd) {
    const std::vector<uint8_t> bytes = {1, 2, 3};
    zipfmt::MemorySource src(bytes);
    uint8_t got[4] = {};
    EXPECT_FALSE(src.seek(-1));
    ASSERT_TRUE(src.seek(2));
    // Four bytes are asked for at offset 2 of 3: one is delivered, and the position moves by that
    // one and not by four.
    EXPECT_EQ(src.read(got, sizeof got), 1u);
    EXPECT_EQ(got[0], 3);
    EXPECT_EQ(src.position(), 3);
    ASSERT_TRUE(src.seek(100));  // past the end: allowed, nothing to read
    EXPECT_EQ(src.read(got, sizeof got), 0u);
    EXPECT_EQ(src.position(), 100);
}

TEST(RecordReader, AShortFieldFailsAndReadsZero) {
    const uint8_t bytes[] = {0x11, 0x22, 0x33};
    zipfmt::RecordReader in(bytes, sizeof bytes);
    uint16_t a = 0;
    // b and c start with all bits set, so the zeros checked below must have been stored by the
    // failed reads.
    uint32_t b = 0xFFFFFFFF;
    uint8_t c = 0xFF;
    in.field(a);
    EXPECT_EQ(a, 0x2211);
    in.field(b);  // two bytes wanted past the end
    EXPECT_EQ(b, 0u);
    EXPECT_FALSE(in.ok());
    in.field(c);  // a failed reader stays failed, though a byte is left
    EXPECT_EQ(c, 0);
    EXPECT_FALSE(in.ok());

    zipfmt::RecordReader huge(bytes, sizeof bytes);
    EXPECT_FALSE(huge.has(SIZE_MAX));
    // No buffer can meet this count, so the answer must be null and a failed reader. A new reader
    // is used because the first has already failed.
    EXPECT_EQ(huge.bytes(SIZE_MAX), nullptr);
    EXPECT_FALSE(huge.ok());
}

TEST(RecordWriter, NeverWritesPastTheSpan) {
    uint8_t buf[7];
    std::fill(std::begin(buf), std::end(buf), 0xEE);
    // The span covers 5 of the 7 bytes, which leaves two guard bytes behind it. The byte 0x77
    // would still fit at index 4, but the writer has failed by then, so written() stays at 4.
    zipfmt::RecordWriter out(buf, 5);
    out.field(uint32_t{0x44332211});
    out.field(uint16_t{0x6655});  // one byte left: refused whole
    EXPECT_FALSE(out.ok());
    out.field(uint8_t{0x77});
    EXPECT_EQ(out.written(), 4u);
    const uint8_t want[] = {0x11, 0x22, 0x33, 0x44, 0xEE, 0xEE, 0xEE};
    EXPECT_TRUE(std::equal(std::begin(buf), std::end(buf), std::begin(want)));
}

// Every record written through its layout fills exactly its stored size and
// reads back the same.
template <class Record, class Layout>
void RoundTrip(Record r, int size, Layout layout, Record& back) {
    // The spare byte lets a layout that is too long show up in written() as size + 1. The reader
    // gets exactly size bytes and must use them up, and with one byte less it must fail.
    std::vector<uint8_t> buf(static_cast<size_t>(size) + 1);
    zipfmt::RecordWriter out(buf.data(), buf.size());
    layout(out, r);
    EXPECT_TRUE(out.ok());
    EXPECT_EQ(out.written(), static_cast<size_t>(size));
    zipfmt::RecordReader in(buf.data(), static_cast<size_t>(size));
    layout(in, back);
    EXPECT_TRUE(in.ok());
    EXPECT_FALSE(in.has(1));
    zipfmt::RecordReader shortIn(buf.data(), static_cast<size_t>(size) - 1);
    Record cut;
    layout(shortIn, cut);
    EXPECT_FALSE(shortIn.ok());
}

TEST(ZipRecords, LayoutsMatchTheStoredSizes) {
    zipfmt::EndRecord end{zipfmt::kEndSig, 1, 2, 3, 4, 0x05060708, 0x090A0B0C, 0x0D0E};
    zipfmt::EndRecord endBack;
    RoundTrip(
        end, zipfmt::kEndSize, [](auto& io, auto& r) { zipfmt::endRecordFields(io, r); }, endBack);
    EXPECT_EQ(endBack.commentLength, end.commentLength);
    EXPECT_EQ(endBack.centralOffset, end.centralOffset);

    // The values above 32 bits, 1 << 40 and 11 << 33, would come back changed if a layout stored
    // these fields in four bytes.
    zipfmt::Zip64EndRecord z{zipfmt::kZip64EndSig, 44, 45, 46, 7, 8, uint64_t{1} << 40, 9, 10, uint64_t{11} << 33};
    zipfmt::Zip64EndRecord zBack;
    RoundTrip(
        z, zipfmt::kZip64EndSize, [](auto& io, auto& r) { zipfmt::zip64EndFields(io, r); }, zBack);
    EXPECT_EQ(zBack.entriesThisDisk, z.entriesThisDisk);
    EXPECT_EQ(zBack.centralOffset, z.centralOffset);

    zipfmt::Zip64Locator l{zipfmt::kZip64LocatorSig, 0, uint64_t{3} << 35, 1};
    zipfmt::Zip64Locator lBack;
    RoundTrip(
        l, zipfmt::kZip64LocatorSize, [](auto& io, auto& r) { zipfmt::zip64LocatorFields(io, r); }, lBack);
    EXPECT_EQ(lBack.endOffset, l.endOffset);
    EXPECT_EQ(lBack.totalDisks, 1u);

    // The initialisers are positional, so reordering the members changes which value each one
    // gets. localOffset takes the final 12, so reading it back shows that the layout stays aligned
    // to its last field.
    zipfmt::CentralHeader c{zipfmt::kCentralSig, 20, 11, 10, 8, 8, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    zipfmt::CentralHeader cBack;
    RoundTrip(
        c, zipfmt::kCentralSize, [](auto& io, auto& r) { zipfmt::centralHeaderFields(io, r); }, cBack);
    EXPECT_EQ(cBack.host, 11);
    EXPECT_EQ(cBack.localOffset, 12u);

    zipfmt::LocalHeader h{zipfmt::kLocalSig, 10, 8, 8, 1, 2, 3, 4, 5, 6, 7};
    zipfmt::LocalHeader hBack;
    RoundTrip(
        h, zipfmt::kLocalSize, [](auto& io, auto& r) { zipfmt::localHeaderFields(io, r); }, hBack);
    EXPECT_EQ(hBack.extraLength, 7);
    EXPECT_EQ(hBack.size, 5u);
}

}  // namespace
