// The byte-level reading of end records and central directories, on bytes in
// memory.
#include <gtest/gtest.h>

#include "tests/archive/Fixtures.h"
#include "archive/Zip64End.h"
#include "archive/ZipDir.h"
#include "archive/ZipMsg.h"
#include "tests/unzdll/ReaderCases.h"

namespace {

using zipwrite::Bytes;

// Callers may pass a temporary, as in Find(zipwrite::build(a)), and read the result after the
// bytes and the source are gone, so ZipEndSearch has to own what it reports, the raw comment
// included.
ZipEndSearch Find(const Bytes& b) {
    MemorySource src(b.data(), b.size());
    return FindEndRecord(src);
}

// One volume: a short header is the end.
class OneVolume : public CentralDirHooks {
public:
    // The reader calls this when a header can't be read in full. With no next volume to turn to,
    // the listing ends with ZM_CentralReadError, which the damage table below expects when the
    // stated count exceeds the headers.
    void ShortHeader() override { throw ZipFormatError(ZM_CentralReadError); }
    void HostBytes(uint8_t, uint8_t) override {}
    void Convert(String&) override {}
};

// Lists bytes as the component does; returns the error id, 0 on success.
int ListBytes(const Bytes& b, ZipDirList& out) {
    // The failures raised as ZipFormatError and the two returned directly share one return value,
    // so a test can compare a single number. Entries read before a throw stay in `out`, because
    // the list belongs to the caller.
    MemorySource raw(b.data(), b.size());
    try {
        ZipEndSearch s = FindEndRecord(raw);
        if (!s.found) return ZM_NotAZip;
        BufferedSource src(raw, 64);  // small blocks: many refills
        // zipEndOffset points behind the comment, so the record's own offset is found by stepping
        // back over the comment and then over the fixed part of the record.
        const CentralExtent dir =
            LocateCentralDirectory(raw, s.zipEndOffset - s.record.commentLength - zipfmt::kEndSize, s.record);
        // Reading starts where the directory was found, not where the record says it is; the two
        // differ when offsets leave out a prefix. A start before the file is negative, and the
        // refused seek turns it into ZM_ListSeekError.
        if (!src.seek(dir.foundStart)) return ZM_ListSeekError;
        OneVolume hooks;
        ReadCentralDirectory(src, DirectoryCount{dir.totalEntries, dir.centralSize, dir.zip64}, out, hooks);
        return 0;
    } catch (const ZipFormatError& e) {
        return e.Id;
    }
}

// Stores the low byte first, as zip fields are laid out: 60000 is 0xEA60 and becomes 0x60, 0xEA.
// The caller must keep at + 1 inside the bytes; nothing checks it.
void Put16(Bytes& b, uint64_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

TEST(EndRecord, PlainArchiveIsFoundAtTheEnd) {
    zipwrite::Archive a = fx::Plain(3);
    Bytes b = zipwrite::build(a);
    ZipEndSearch s = Find(b);
    ASSERT_TRUE(s.found);
    EXPECT_EQ(s.record.signature, zipfmt::kEndSig);
    EXPECT_EQ(s.record.totalEntries, 3);
    EXPECT_EQ(s.commentRaw, "");
    EXPECT_EQ(s.fileSize, static_cast<int64_t>(b.size()));
    EXPECT_EQ(s.zipEndOffset, s.fileSize);
    EXPECT_EQ(FoundCentralStart(s), s.record.centralOffset);
    EXPECT_FALSE(s.garbage);
    EXPECT_FALSE(s.firstVolume);
}

TEST(EndRecord, CommentsOfAnyLengthAreFoundByTheScan) {
    // The fixed part of the record is 22 bytes, so 21, 22 and 23 lie around its size, and 65535 is
    // the most its 16-bit length field can state.
    for (size_t len : {1u, 21u, 22u, 23u, 1000u, 65535u}) {
        SCOPED_TRACE(len);
        zipwrite::Archive a = fx::Plain(2);
        a.comment = std::string(len, 'x');
        // A distinct first byte shows where the comment begins; in a run of equal letters a start
        // that is off by one would be harder to tell.
        a.comment[0] = 'A';
        Bytes b = zipwrite::build(a);
        ZipEndSearch s = Find(b);
        ASSERT_TRUE(s.found);
        EXPECT_EQ(s.record.commentLength, len);
        EXPECT_EQ(s.commentRaw, a.comment);
        EXPECT_EQ(s.zipEndOffset, static_cast<int64_t>(b.size()));
        EXPECT_EQ(FoundCentralStart(s), s.record.centralOffset);
        EXPECT_FALSE(s.garbage);
    }
}

TEST(EndRecord, CommentEndsAtItsFirstZeroByte) {
    zipwrite::Archive a = fx::Plain(1);
    // The length is given because a constructor from a plain literal would stop at the zero: 6
    // bytes, the zero and 5 more make 12.
    a.comment = std::string("before\0after", 12);
    ZipEndSearch s = Find(zipwrite::build(a));
    ASSERT_TRUE(s.found);
    EXPECT_EQ(s.commentRaw, "before");
}

TEST(EndRecord, TheLastRecordWhoseDirectoryIsFoundWins) {
    zipwrite::Archive a = fx::Plain(2);
    Bytes inner = zipwrite::build(fx::Plain(5));
    // A second, later end record (of a 5-entry archive) followed by 4 bytes:
    // nothing before it is a directory of its.
    a.trailing.assign(inner.end() - zipfmt::kEndSize, inner.end());
    a.trailing.insert(a.trailing.end(), {1, 2, 3, 4});
    ZipEndSearch s = Find(zipwrite::build(a));
    ASSERT_TRUE(s.found);
    EXPECT_EQ(s.record.totalEntries, 2);
    // A whole archive appended: its record is the last whose directory is found.
    a.trailing = inner;
    // The appended archive counts its offsets from its own first byte, so they are too small by
    // the length of the archive in front. The search must accept its record all the same.
    s = Find(zipwrite::build(a));
    ASSERT_TRUE(s.found);
    EXPECT_EQ(s.record.totalEntries, 5);
}

TEST(EndRecord, SelfExtractorPrefixMovesTheFoundStart) {
    zipwrite::Archive a = fx::Plain(3);
    a.prefix = Bytes(1000, 0x4D);
    a.offsetsFromArchiveStart = true;
    a.comment = "with comment";
    ZipEndSearch s = Find(zipwrite::build(a));
    ASSERT_TRUE(s.found);
    // The stated offset leaves out the prefix, so the distance between found and stated start is
    // exactly the 1000 bytes in front. Code that reads entries needs this shift.
    EXPECT_EQ(FoundCentralStart(s) - s.record.centralOffset, 1000);
}

TEST(EndRecord, FilesWithoutEndRecordAreNotFound) {
    Bytes big(70000, 'z');
    Bytes tail = zipwrite::build(fx::Plain(1));
    // An end record farther than 65557 bytes from the end is out of reach.
    Bytes far = tail;
    // The reach is 22 bytes of record plus the longest comment, 65535. With 65536 bytes behind it
    // the record starts 65558 bytes from the end, one too far.
    far.insert(far.end(), 65536, 0);
    // The first three inputs are shorter than the 22-byte record, so the search must give up on
    // them without an error; Find would let an exception through and fail the test.
    for (const Bytes& b : {Bytes(), Bytes(10, 'P'), Bytes(21, 0), big, far}) {
        SCOPED_TRACE(b.size());
        EXPECT_FALSE(Find(b).found);
    }
}

TEST(EndRecord, FirstVolumeOfASpannedSetIsRecognised) {
    zipwrite::SpanOptions opt;
    opt.volumeSize = 200;
    auto vols = zipwrite::buildSpanned(fx::Plain(6), opt);
    ASSERT_GE(vols.size(), 3u);
    ZipEndSearch first = Find(vols.front());
    EXPECT_TRUE(first.firstVolume);
    EXPECT_FALSE(first.found);
    ZipEndSearch last = Find(vols.back());
    EXPECT_FALSE(last.firstVolume);
    ASSERT_TRUE(last.found);
    // Disks are numbered from zero, so the last of n volumes carries n - 1.
    EXPECT_EQ(last.record.thisDisk, vols.size() - 1);
}

// An archive of exactly `size` bytes (its comment fills it up) followed by `tail`.
Bytes SizedWithTail(size_t size, const Bytes& tail) {
    // The archive is built twice: once bare to learn its size, then with a comment that makes up
    // the difference. `size` must be at least the bare size, or the unsigned subtraction wraps,
    // and at most 65535 above it, the limit of the comment length field.
    zipwrite::Archive a = fx::Plain(2);
    size_t bare = zipwrite::build(a).size();
    a.comment = std::string(size - bare, 'c');
    a.trailing = tail;
    Bytes b = zipwrite::build(a);
    EXPECT_EQ(b.size(), size + tail.size());
    return b;
}

TEST(EndRecord, OnlyZeroPaddingToABlockIsNotGarbage) {
    struct Case {
        size_t archive;
        Bytes tail;
        bool garbage;
    } cases[] = {
        {4093, {0, 0, 0}, false},                               // padded to 4096
        {4093, {0, 7, 0}, true},                                // not all zero
        {4093, {1, 2, 3}, true},      {4092, {0, 0, 0}, true},  // 4095: not a block
        {3584, Bytes(512, 0), true},                            // a whole block of zeros is too much
        {3585, Bytes(511, 0), false},
    };
    // Padding passes only if it is all zeros, shorter than 512 bytes, and brings the file to a
    // multiple of 512. So 3585 + 511 = 4096 is accepted, while 3584 + 512 = 4096 is not, as 3584
    // is already 7 * 512.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        Bytes b = SizedWithTail(c.archive, c.tail);
        ZipEndSearch s = Find(b);
        ASSERT_TRUE(s.found);
        EXPECT_EQ(s.garbage, c.garbage);
        // The archive's end leaves the tail out, whether or not the tail counts as garbage.
        EXPECT_EQ(s.zipEndOffset, static_cast<int64_t>(c.archive));
        EXPECT_EQ(FoundCentralStart(s), s.record.centralOffset);
    }
}

TEST(EndRecord, CommentRunningPastTheEndIsWhatIsThere) {
    zipwrite::Archive a = fx::Plain(2);
    a.comment = "abcdefgh";
    Bytes b = zipwrite::build(a);
    // Cuts 5 of the 8 comment bytes while the record still states 8. What remains is "abc", and
    // the shortfall must neither hide the record nor stop the listing.
    b.resize(b.size() - 5);
    ZipEndSearch s = Find(b);
    ASSERT_TRUE(s.found);
    EXPECT_EQ(s.commentRaw, "abc");
    EXPECT_FALSE(s.garbage);
    EXPECT_EQ(FoundCentralStart(s), s.record.centralOffset);
    ZipDirList list;
    EXPECT_EQ(ListBytes(b, list), 0);
    EXPECT_EQ(list.size(), 2u);
}

// A source whose seeks or reads fail as a broken disk's would.
class BrokenSource : public ByteSource {
public:
    // `seeks` is the answer to every seek, and `claimed` is the size reported whatever can be
    // read. Reads deliver nothing, so a source that seeks fails at its first read.
    BrokenSource(bool seeks, int64_t claimed) : seeks_(seeks), claimed_(claimed) {}
    int64_t size() const override { return claimed_; }
    bool seek(int64_t) override { return seeks_; }
    int64_t position() const override { return 0; }
    size_t read(void*, size_t) override { return 0; }

private:
    bool seeks_;
    int64_t claimed_;
};

TEST(EndRecord, SearchFailuresHaveTheirIds) {
    struct Case {
        bool seeks;
        int64_t size;
        int id;
    } cases[] = {{false, 5000, ZM_SeekError}, {true, 5000, ZM_EndReadError}, {true, -1, ZM_SeekError}};
    // A refused seek and a negative size both end in ZM_SeekError; a seek that works followed by
    // an empty read gives ZM_EndReadError. Returning normally is a failure too, hence the
    // ADD_FAILURE after the call.
    for (const Case& c : cases) {
        BrokenSource src(c.seeks, c.size);
        try {
            FindEndRecord(src);
            ADD_FAILURE() << "no error for id " << c.id;
        } catch (const ZipFormatError& e) {
            EXPECT_EQ(e.Id, c.id);
        }
    }
}

TEST(CentralDirectory, EntriesAreDecodedInOrder) {
    zipwrite::Archive a;
    a.entries.push_back(zipwrite::file("docs/sub/readme.txt", "hello there", zipwrite::kDeflated));
    a.entries.push_back(zipwrite::folder("docs/"));
    // At 300 bytes the name is longer than the 64-byte blocks ListBytes reads with, so it has to
    // be put together over several refills.
    a.entries.push_back(zipwrite::file(std::string(300, 'n'), "long name", zipwrite::kStored));
    a.entries.push_back(zipwrite::file("same.txt", "one", zipwrite::kStored));
    a.entries.push_back(zipwrite::file("same.txt", "two", zipwrite::kStored));
    a.entries[0].comment = "entry comment";
    a.entries[0].host = zipwrite::kHostNtfs;
    a.entries[0].madeBy = 50;
    // These nine bytes are no well-formed extra field. They lie between name and comment, so a
    // reader that miscounts them gets the comment and the following header wrong.
    a.entries[0].centralExtra = Bytes(9, 0xEE);
    a.entries[0].externalAttributes = 0x20;
    zipwrite::Layout layout;
    Bytes b = zipwrite::build(a, &layout);

    ZipDirList list;
    ASSERT_EQ(ListBytes(b, list), 0);
    ASSERT_EQ(list.size(), 5u);
    const ZipDirEntry& e = *list[0];
    EXPECT_EQ(e.FileName, "docs\\sub\\readme.txt");
    EXPECT_EQ(e.FileComment, "entry comment");
    // Host and madeBy share one 16-bit field in the header: the high byte is the host system, the
    // low byte the zip specification level, here 50.
    EXPECT_EQ(e.host, 11);
    EXPECT_EQ(e.madeBy, 50);
    EXPECT_EQ(e.method, 8);
    EXPECT_EQ(e.crc, zipwrite::crc32(fx::Bytes("hello there")));
    EXPECT_EQ(e.size, 11u);
    EXPECT_EQ(e.compressedSize, zipwrite::deflateRaw(fx::Bytes("hello there")).size());
    EXPECT_EQ(e.nameLength, 19);
    EXPECT_EQ(e.extraLength, 9);
    EXPECT_EQ(e.commentLength, 13);
    EXPECT_EQ(e.externalAttributes, 0x20u);
    EXPECT_EQ(e.date, a.entries[0].modified.date);
    EXPECT_EQ(list[1]->FileName, "docs\\");
    EXPECT_EQ(list[1]->FileComment, "");
    EXPECT_EQ(list[2]->FileName, std::string(300, 'n'));
    // Equal names are listed separately and in file order; nothing merges them, and the local
    // offsets checked below tell them apart.
    EXPECT_EQ(list[3]->FileName, "same.txt");
    EXPECT_EQ(list[4]->FileName, "same.txt");
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]->localOffset, layout.localHeaders[i].offset);
}

TEST(CentralDirectory, NoEntriesListNothing) {
    ZipDirList list;
    EXPECT_EQ(ListBytes(zipwrite::build(zipwrite::Archive()), list), 0);
    EXPECT_TRUE(list.empty());
}

// Offsets 28 and 32 in a central header hold the name and comment lengths. An entry joins the list
// once its name is read, so a bad third name leaves 2 entries, but a bad third comment leaves 3.
TEST(CentralDirectory, DamageEndsTheListingWithItsIdKeepingEarlierEntries) {
    struct Case {
        const char* what;
        void (*damage)(Bytes& b, const zipwrite::Layout& l);
        int id;
        size_t kept;
    } cases[] = {
        {"third signature", [](Bytes& b, const zipwrite::Layout& l) { b[l.centralHeaders[2].offset] = 'X'; },
         ZM_CentralSigError, 2},
        {"third name runs out",
         [](Bytes& b, const zipwrite::Layout& l) { Put16(b, l.centralHeaders[2].offset + 28, 60000); },
         ZM_CentralNameError, 2},
        {"third comment runs out",
         [](Bytes& b, const zipwrite::Layout& l) { Put16(b, l.centralHeaders[2].offset + 32, 60000); },
         ZM_FileCommentError, 3},
        {"more entries than headers", [](Bytes& b, const zipwrite::Layout& l) { Put16(b, l.endRecord.offset + 10, 9); },
         ZM_CentralReadError, 3},
        {"directory before the file",
         [](Bytes& b, const zipwrite::Layout& l) { Put16(b, l.endRecord.offset + 14, 0x7FFF); }, ZM_ListSeekError, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zipwrite::Layout layout;
        Bytes b = zipwrite::build(fx::Plain(3), &layout);
        // The last two cases change the end record. A count of 9 sends the reader past the third
        // header, where the 22-byte end record is too short for a 46-byte header. Offset 14 is the
        // upper half of the directory size; 0x7FFF there puts the computed start far before the
        // file.
        c.damage(b, layout);
        ZipDirList list;
        EXPECT_EQ(ListBytes(b, list), c.id);
        EXPECT_EQ(list.size(), c.kept);
    }
}

// Two volumes; a short header moves on to the second, read from its start.
class TwoVolumes : public ByteSource, public CentralDirHooks {
public:
    // One object serves as both the byte source and the hooks, so that ShortHeader can switch the
    // volume that later reads come from.
    TwoVolumes(Bytes first, Bytes second) : vols_{std::move(first), std::move(second)} {}
    int64_t size() const override { return static_cast<int64_t>(vols_[cur_].size()); }
    bool seek(int64_t pos) override {
        if (pos < 0) return false;
        pos_ = pos;
        return true;
    }
    int64_t position() const override { return pos_; }
    // Reads stop at the end of the current volume and never run on into the next. That short count
    // is what makes the reader call ShortHeader.
    size_t read(void* buf, size_t n) override {
        MemorySource mem(vols_[cur_].data(), vols_[cur_].size());
        mem.seek(pos_);
        size_t got = mem.read(buf, n);
        pos_ += static_cast<int64_t>(got);
        return got;
    }
    // The buffer still holds bytes of the first volume, so it must be reset after the switch, or
    // the header would be pieced together from both. A short header in the second volume has
    // nowhere to go and throws.
    void ShortHeader() override {
        if (cur_ == 1) throw ZipFormatError(ZM_CentralReadError);
        cur_ = 1;
        buffered->Reset();
    }
    void HostBytes(uint8_t, uint8_t) override {}
    void Convert(String&) override {}
    // Set after construction, since the BufferedSource is itself built on this object. It must be
    // set before the directory is read, because ShortHeader uses it unchecked.
    BufferedSource* buffered = nullptr;

private:
    Bytes vols_[2];
    int cur_ = 0;
    int64_t pos_ = 0;
};

TEST(CentralDirectory, AShortHeaderIsReadAgainFromTheNextVolume) {
    zipwrite::Layout layout;
    Bytes b = zipwrite::build(fx::Plain(3), &layout);
    uint64_t second = layout.centralHeaders[1].offset;
    uint64_t end = layout.endRecord.offset;
    // Volume 1 ends 10 bytes into the second header; volume 2 holds it whole.
    Bytes v1(b.begin() + layout.centralHeaders[0].offset, b.begin() + second + 10);
    Bytes v2(b.begin() + second, b.begin() + end);
    TwoVolumes vols(v1, v2);
    // Blocks of 16 bytes are smaller than the 46-byte fixed header, so the cut is met in the
    // middle of a header's refills.
    BufferedSource src(vols, 16);
    vols.buffered = &src;
    ZipDirList list;
    // The size given is that of the directory as written. The volumes together hold 10 bytes more,
    // the piece of the second header that is stored twice, and it must not be counted.
    ReadCentralDirectory(src, DirectoryCount{3, end - layout.centralHeaders[0].offset, false}, list, vols);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1]->FileName, "b.txt");
    EXPECT_EQ(list[2]->FileName, "c.txt");
}

TEST(BufferedSource, ReadsWhatTheFileHolds) {
    Bytes data(1000);
    // As 7 is odd, the values repeat only after 256 bytes. A block taken from the wrong place, say
    // 64 bytes off, therefore shows different data.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    MemorySource raw(data.data(), data.size());
    BufferedSource src(raw, 64);
    struct Case {
        int64_t pos;
        size_t len;
        size_t got;
    } cases[] = {{0, 10, 10},  {60, 10, 10}, {5, 200, 200}, {990, 50, 10},
                 {1000, 5, 0}, {5000, 5, 0}, {63, 1, 1},    {0, 1000, 1000}};
    // With 64-byte blocks, 60 + 10 crosses a block edge, 63 + 1 ends exactly on one, and 5 + 200
    // needs several blocks. Seeking to 5000, past the end, succeeds; only the read then returns 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        ASSERT_TRUE(src.seek(c.pos));
        Bytes out(c.len);
        ASSERT_EQ(src.read(out.data(), c.len), c.got);
        EXPECT_EQ(src.position(), c.pos + static_cast<int64_t>(c.got));
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + c.got, data.begin() + c.pos));
    }
    // ListBytes relies on this refusal to report a directory that would start before the file.
    EXPECT_FALSE(src.seek(-1));
}

TEST(Names, ForwardSlashesBecomeBackslashes) {
    EXPECT_EQ(ReplaceForwardSlash("a/b//c/"), "a\\b\\\\c\\");
    EXPECT_EQ(ReplaceForwardSlash("plain"), "plain");
}

}  // namespace

namespace {

CentralExtent Locate(const Bytes& b) {
    MemorySource src(b.data(), b.size());
    ZipEndSearch s = FindEndRecord(src);
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function returning
    // CentralExtent can't do.
    EXPECT_TRUE(s.found);
    return LocateCentralDirectory(src, s.zipEndOffset - s.record.commentLength - zipfmt::kEndSize, s.record);
}

// Past 65535 entries the counts come from the Zip64 end record; with a
// self-extractor in front the record is found where the locator ends it.
TEST(Zip64End, CountsAndOffsetsComeFromTheZip64Record) {
    zipwrite::Archive many = fx::Plain(70000);
    zipwrite::Archive sfx = fx::Plain(3);
    sfx.prefix = Bytes(1000, 'M');
    zipwrite::Archive sfxOld = sfx;
    sfxOld.offsetsFromArchiveStart = true;
    struct Case {
        const char* what;
        Bytes bytes;
        uint64_t entries;
        int64_t startShift;  // found start minus stated offset
    } cases[] = {
        {"70000 entries, every field saturated", fx::WithZip64End(many, true), 70000, 0},
        {"70000 entries, only the counts saturated", fx::WithZip64End(many, false), 70000, 0},
        {"prefix, file offsets", fx::WithZip64End(sfx, true), 3, 0},
        {"prefix, offsets from the archive start", fx::WithZip64End(sfxOld, true), 3, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The start shift is 1000 only where the offsets leave out the prefix. Where they count
        // from the start of the file, found and stated start agree in spite of it.
        CentralExtent dir = Locate(c.bytes);
        EXPECT_TRUE(dir.zip64);
        EXPECT_EQ(dir.totalEntries, c.entries);
        EXPECT_EQ(dir.foundStart - static_cast<int64_t>(dir.statedOffset), c.startShift);
        ZipDirList out;
        EXPECT_EQ(ListBytes(c.bytes, out), 0);
        ASSERT_EQ(out.size(), c.entries);
        EXPECT_EQ(out.back()->FileName, fx::Names(c.entries == 3 ? sfx : many).back());
    }
}

TEST(Zip64End, WithoutALocatorThePlainRecordStands) {
    // Exactly 65535 entries need no Zip64 record.
    Bytes b = zipwrite::build(fx::Plain(65535));
    // 65535 is also 0xFFFF, the mark for "see the Zip64 record". The count alone can't decide;
    // with no locator present it has to be taken literally.
    CentralExtent dir = Locate(b);
    EXPECT_FALSE(dir.zip64);
    EXPECT_EQ(dir.totalEntries, 65535u);
    ZipDirList out;
    EXPECT_EQ(ListBytes(b, out), 0);
    EXPECT_EQ(out.size(), 65535u);
}

TEST(Zip64End, ADamagedZip64RecordIs11011) {
    Bytes good = fx::WithZip64End(fx::Plain(3), true);
    // With no comment, the Zip64 record, its locator and the plain end record are the last things
    // in the file, back to back, so their offsets follow from the sizes alone.
    const size_t locator = good.size() - zipfmt::kEndSize - zipfmt::kZip64LocatorSize;
    const size_t record = locator - zipfmt::kZip64EndSize;
    struct Case {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"record signature", record, {0, 0, 0, 0}},
        {"entries beyond what the directory can hold", record + 32, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"directory larger than what lies before", record + 40, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    // In the Zip64 record the total entry count is at offset 32 and the directory size at 40,
    // eight bytes each. Values this large must be refused before any sum or allocation uses them,
    // and all three cases end in the same id.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        std::copy(c.bytes.begin(), c.bytes.end(), b.begin() + static_cast<ptrdiff_t>(c.at));
        ZipDirList out;
        EXPECT_EQ(ListBytes(b, out), ZM_EndReadError);
    }
}

TEST(Zip64End, SpannedSetsKeepThePlainRecord) {
    zipwrite::Archive a = fx::Plain(3);
    // A disk number other than zero marks a spanned set. The Zip64 record is then left unused
    // although it is there, and the saturated count 0xFFFF comes back unchanged.
    a.end.thisDisk = 2;
    a.end.centralDisk = 2;
    Bytes b = fx::WithZip64End(a, true);
    CentralExtent dir = Locate(b);
    EXPECT_FALSE(dir.zip64);
    EXPECT_EQ(dir.totalEntries, 0xFFFFu);
}

}  // namespace

namespace {

// A system whose ANSI code page is Latin-1 (code page 1252 where these
// tests look): other characters list as "?".
class Latin1 : public OneVolume {
public:
    // Works on 16-bit units, so a character stored as a surrogate pair becomes two question marks.
    // The text is cleared first because the result replaces what it held.
    void ConvertUnicode(const uint16_t* wide, size_t n, String& text) override {
        text.clear();
        for (size_t i = 0; i < n; ++i) text += wide[i] < 0x100 ? static_cast<char>(wide[i]) : '?';
    }
};

// Takes the same steps as ListBytes, but with the default block size and with hooks that turn
// Unicode text into Latin-1, so expected names and comments don't depend on the machine's code
// page.
int ListCase(const Bytes& b, ZipDirList& out) {
    MemorySource raw(b.data(), b.size());
    try {
        ZipEndSearch s = FindEndRecord(raw);
        if (!s.found) return ZM_NotAZip;
        BufferedSource src(raw);
        const CentralExtent dir =
            LocateCentralDirectory(raw, s.zipEndOffset - s.record.commentLength - zipfmt::kEndSize, s.record);
        if (!src.seek(dir.foundStart)) return ZM_ListSeekError;
        Latin1 hooks;
        ReadCentralDirectory(src, DirectoryCount{dir.totalEntries, dir.centralSize, dir.zip64}, out, hooks);
        return 0;
    } catch (const ZipFormatError& e) {
        return e.Id;
    }
}

// The archives other readers agree on, listed whole or refused with an id.
TEST(ReaderCorpus, EveryArchiveListsAsItMust) {
    for (const readercases::Case& c : readercases::all(true)) {
        SCOPED_TRACE(c.name);
        ZipDirList list;
        EXPECT_EQ(ListCase(c.bytes, list), c.listId);
        // A nonzero listId means the archive must be refused. How many entries were read before
        // the refusal is not part of the expectation.
        if (c.listId) continue;
        ASSERT_EQ(list.size(), c.listed);
        // Only the leading names are given for a case, and there must be no more of them than
        // `listed`, since the list is indexed without a check.
        for (size_t i = 0; i < c.firstNames.size(); ++i) EXPECT_EQ(list[i]->FileName, c.firstNames[i]);
    }
}

TEST(Names, UnicodeCommentsOfFlaggedEntries) {
    zipwrite::Archive a;
    zipwrite::Entry e = zipwrite::file("x.txt", "x");
    e.flags = zipwrite::kFlagUtf8;
    e.comment = "caf\xC3\xA9 \xE2\x82\xAC";
    a.entries = {e};
    ZipDirList list;
    ASSERT_EQ(ListCase(zipwrite::build(a), list), 0);
    // The bytes C3 A9 are U+00E9, which fits Latin-1 as E9; E2 82 AC is U+20AC, above 0xFF, and
    // becomes a question mark. Without the UTF-8 flag on the entry the comment would not count as
    // Unicode.
    EXPECT_EQ(list[0]->FileComment, "caf\xE9 ?");
}

}  // namespace
