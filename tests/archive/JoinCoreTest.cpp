// The joining core on sets made in memory by the zip writer. A joined set
// must be byte for byte the archive the writer makes on one volume (apart
// from the end record's count of entries on its own disk, kept as the last
// volume gave it).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/archive/Fixtures.h"
#include "archive/SpanJoin.h"
#include "archive/ZipDir.h"
#include "archive/ZipMsg.h"
#include "tools/zipwrite/ZipWriter.h"

namespace {

using zipwrite::Bytes;

// Volumes in memory; the joined file in `out`; events as text.
class MemoryVolumes : public JoinIO {
public:
    // Starts on the last volume, where the end record is, as if that disk had just been read. This
    // first opening does not go through GetNewDisk, so it is absent from requests.
    explicit MemoryVolumes(std::vector<Bytes> volumes) : volumes_(std::move(volumes)) {
        Open(static_cast<int>(volumes_.size()) - 1);
    }
    ByteSource& In() override { return *src_; }
    int DiskNr() const override { return disk_; }
    // Replaces the current volume and notes the request, in order. A number outside the set throws
    // a runtime_error, which Join does not turn into a message id, so it cannot be mistaken for an
    // expected failure.
    void GetNewDisk(int n) override {
        if (n < 0 || n >= static_cast<int>(volumes_.size())) throw std::runtime_error("no such volume");
        requests.push_back(n);
        Open(n);
    }
    // All or nothing: a write that would take the output past failWritesAfter adds no bytes and no
    // event. With a limit of 50 and 45 bytes already out, 5 more are accepted and 6 are refused.
    // The advance events appear only while SetReportWrites has them on.
    bool Write(const void* data, size_t len, int) override {
        if (failWritesAfter >= 0 && out.size() + len > static_cast<size_t>(failWritesAfter)) return false;
        const auto* p = static_cast<const uint8_t*>(data);
        out.insert(out.end(), p, p + len);
        if (report_) events.push_back("advance " + std::to_string(len));
        return true;
    }
    uint64_t OutPosition() override { return out.size(); }
    void SetReportWrites(bool on) override { report_ = on; }
    void TotalFiles(long n) override { events.push_back("files " + std::to_string(n)); }
    void TotalBytes(long n) override { events.push_back("bytes " + std::to_string(n)); }
    void Copying(const String& name) override { events.push_back("copying " + name); }
    void FileBegin(const String& name, long size) override {
        events.push_back("begin " + name + " " + std::to_string(size));
    }

    // Searches through a source of its own, so neither the current volume nor the position in it
    // changes, and a test may call this before joining.
    ZipEndOfCentral LastEnd() {
        MemorySource last(volumes_.back().data(), volumes_.back().size());
        ZipEndSearch s = FindEndRecord(last);
        if (!s.found) throw std::runtime_error("no end record on the last volume");
        return s.record;
    }

    Bytes out;
    std::vector<std::string> events;
    std::vector<int> requests;
    // Largest size the output may reach; a negative value means no limit.
    long failWritesAfter = -1;

private:
    // The old source is destroyed here, so a reference taken from In() does not outlive a change
    // of volume and In() must be called again. The bytes stay in volumes_, which is not changed
    // after construction.
    void Open(int n) {
        disk_ = n;
        src_ = std::make_unique<MemorySource>(volumes_[n].data(), volumes_[n].size());
    }
    std::vector<Bytes> volumes_;
    std::unique_ptr<MemorySource> src_;
    int disk_ = 0;
    bool report_ = false;
};

// Joins the volumes; the message id of the failure, or 0.
int Join(MemoryVolumes& io) {
    // Only ZipFormatError becomes a return value; any other exception goes on to the test and
    // fails it.
    try {
        JoinSpannedSet(io, io.LastEnd());
        return 0;
    } catch (const ZipFormatError& e) {
        return e.Id;
    }
}

// What the joined set must be: the one-volume archive, with the end
// record's entries-on-this-disk as the last volume had it.
Bytes Expected(const zipwrite::Archive& a, const ZipEndOfCentral& lastEnd) {
    zipwrite::Layout layout;
    Bytes b = zipwrite::build(a, &layout);
    // Offset 8 of the end record is the 16-bit count of entries on this disk, stored low byte
    // first: a count of 3 is written as 03 00.
    size_t at = static_cast<size_t>(layout.endRecord.offset) + 8;
    b[at] = static_cast<uint8_t>(lastEnd.entriesThisDisk);
    b[at + 1] = static_cast<uint8_t>(lastEnd.entriesThisDisk >> 8);
    return b;
}

// The fixtures' ThreeFiles, smaller and without a comment: the cases cut it
// into short volumes.
zipwrite::Archive ThreeFiles() {
    // The 900 stored bytes of raw.bin are more than two 400-byte volumes can hold, so with that
    // size its data touches at least three of them.
    zipwrite::Archive a;
    a.entries.push_back(zipwrite::file("docs/readme.txt", fx::Text(700, 'a')));
    a.entries.push_back(zipwrite::file("raw.bin", fx::Text(900, 'b'), zipwrite::kStored));
    a.entries.push_back(zipwrite::file("last.txt", fx::Text(500, 'c'), zipwrite::kStored));
    return a;
}

struct JoinCase {
    const char* what;
    zipwrite::Archive archive;
    zipwrite::SpanOptions options;
};

// Each case goes through the same comparison with the one-volume archive, so a new one needs only
// a name, an archive and options that give at least two volumes.
std::vector<JoinCase> JoinCases() {
    std::vector<JoinCase> cases;
    zipwrite::SpanOptions small;
    small.volumeSize = 400;

    cases.push_back({"data running over several volume ends", ThreeFiles(), small});

    zipwrite::Archive descriptor = ThreeFiles();
    // One stored and one deflated entry get a descriptor, so the bytes that follow the data are
    // met after both methods.
    descriptor.entries[1].dataDescriptor = true;
    descriptor.entries[2].dataDescriptor = true;
    descriptor.entries[2].method = zipwrite::kDeflated;
    cases.push_back({"data descriptors", descriptor, small});

    zipwrite::SpanOptions breakBefore;
    // The whole archive is smaller than 4096 bytes, so the volumes end only where breakBefore
    // says: ahead of entries 1 and 2.
    breakBefore.volumeSize = 4096;
    breakBefore.breakBefore = {1, 2};
    cases.push_back({"local headers that start the next volume", ThreeFiles(), breakBefore});

    zipwrite::Archive caseMix = ThreeFiles();
    // The central directory has the lower case name and the local header the upper case one. They
    // have to match, and the joined file must still keep both spellings.
    caseMix.entries[0].name = "readme.txt";
    caseMix.entries[0].localName = "README.TXT";
    cases.push_back({"local name in other case", caseMix, small});

    zipwrite::Archive comment = ThreeFiles();
    comment.comment = std::string(40, 'k');
    cases.push_back({"archive comment", comment, small});

    // A central record takes 46 bytes plus the name, which is 10 characters for entries 0 to 9 and
    // 11 for the rest: 560 + 1140 = 1700 bytes, more than one volume of 1200.
    zipwrite::Archive many;
    for (int i = 0; i < 30; ++i)
        many.entries.push_back(zipwrite::file("entry" + std::to_string(i) + ".txt", "x", zipwrite::kStored));
    zipwrite::SpanOptions spread;
    spread.volumeSize = 1200;
    cases.push_back({"central directory over several volumes", many, spread});

    // Either name matches both central entries, so the second local header finds its own only if
    // the first entry is already marked as taken. The contents differ in length, 10 and 19 bytes,
    // so a mix-up has something to show.
    zipwrite::Archive twins;
    twins.entries.push_back(zipwrite::file("Twin.txt", "first twin", zipwrite::kStored));
    twins.entries.push_back(zipwrite::file("twin.TXT", "second twin, longer", zipwrite::kStored));
    zipwrite::SpanOptions apart;
    apart.breakBefore = {1};
    cases.push_back({"names equal but for case", twins, apart});

    zipwrite::Archive longName;
    // The name has 9004 characters and the copying goes in chunks of at most 8192 bytes, so the
    // name needs more than one. It is in the local header and again in the directory, together
    // over 18000 bytes, which forces a second volume of 12000.
    longName.entries.push_back(zipwrite::file(std::string(9000, 'n') + ".txt", "long", zipwrite::kStored));
    longName.entries.push_back(zipwrite::file("short.txt", "short", zipwrite::kStored));
    zipwrite::SpanOptions big;
    big.volumeSize = 12000;
    cases.push_back({"a name longer than the copy buffer", longName, big});

    zipwrite::Archive extras = ThreeFiles();
    // The local and central extra fields differ in length and in fill, so taking one for the other
    // changes the output. The central record comes to 46 + 15 + 200 + 150 = 411 bytes, more than a
    // 400-byte volume holds.
    extras.entries[0].localExtra = Bytes(300, 0x11);
    extras.entries[0].centralExtra = Bytes(200, 0x22);
    extras.entries[0].comment = std::string(150, 'e');
    zipwrite::SpanOptions roomy;
    roomy.volumeSize = 700;
    cases.push_back({"extra fields and entry comments", extras, roomy});

    return cases;
}

TEST(JoinCore, JoinedSetIsTheOneVolumeArchive) {
    for (const JoinCase& c : JoinCases()) {
        SCOPED_TRACE(c.what);
        std::vector<Bytes> volumes = zipwrite::buildSpanned(c.archive, c.options);
        // An archive that fitted on one volume would leave nothing to join, and the case would
        // prove nothing.
        ASSERT_GE(volumes.size(), 2u);
        MemoryVolumes io(volumes);
        ZipEndOfCentral lastEnd = io.LastEnd();
        ASSERT_EQ(Join(io), 0);
        // Compared inside EXPECT_TRUE, so a mismatch prints the size and not every byte of both
        // files.
        EXPECT_TRUE(io.out == Expected(c.archive, lastEnd)) << "joined " << io.out.size() << " bytes";
    }
}

// Outside readers take the joined file as an ordinary archive.
TEST(JoinCore, PythonReadsTheJoinedArchive) {
    zipwrite::Archive a = ThreeFiles();
    a.entries[1].dataDescriptor = true;
    a.comment = std::string(40, 'k');
    zipwrite::SpanOptions o;
    o.volumeSize = 400;
    MemoryVolumes io(zipwrite::buildSpanned(a, o));
    ASSERT_EQ(Join(io), 0);
    std::string path = testing::TempDir() + "joined_by_test.zip";
    zipwrite::save(path, io.out);
    // The script exits with 0 only if testzip finds no damaged entry, the names come in the order
    // of the archive and the comment is the 40 letters. The file's path reaches it as argv[1].
    std::string check =
        "python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
        "sys.exit(z.testzip() is not None or z.namelist() != ['docs/readme.txt', 'raw.bin', "
        "'last.txt'] or z.comment != b'k' * 40)\" " +
        path;
    EXPECT_EQ(std::system(check.c_str()), 0);
    std::remove(path.c_str());
}

TEST(JoinCore, CentralDirectoryOnAnEarlierVolumeIsRequestedFirst) {
    zipwrite::Archive many;
    for (int i = 0; i < 30; ++i)
        many.entries.push_back(zipwrite::file("e" + std::to_string(i), "x", zipwrite::kStored));
    zipwrite::SpanOptions o;
    o.volumeSize = 1200;
    std::vector<Bytes> volumes = zipwrite::buildSpanned(many, o);
    MemoryVolumes io(volumes);
    ZipEndOfCentral end = io.LastEnd();
    // Checks the premise of the test: the directory takes 10 * 48 + 20 * 49 = 1460 bytes, too much
    // for one volume of 1200, so it has to begin before the last one.
    ASSERT_NE(end.centralDisk, end.thisDisk);
    ASSERT_EQ(Join(io), 0);
    ASSERT_FALSE(io.requests.empty());
    // The reader starts on the last volume, so its first request must be for the volume where the
    // directory begins, ahead of the one with the first local header.
    EXPECT_EQ(io.requests.front(), end.centralDisk);
}

TEST(JoinCore, NoEntries) {
    zipwrite::Archive empty;
    empty.comment = "nothing here";
    // The first volume is only the four-byte spanning marker; the second is only an end record
    // with its comment, since there are no entries to describe.
    std::vector<Bytes> volumes = {Bytes{0x50, 0x4B, 0x07, 0x08}, zipwrite::build(empty)};
    // The end record as a set's last volume gives it: volume 1, directory there.
    Bytes& last = volumes[1];
    // Offsets 4 and 6 are the 16-bit numbers of this disk and of the directory's disk. Both were
    // 0, so setting the low bytes makes them 1. This must come before MemoryVolumes takes its copy
    // of the volumes.
    last[4] = 1;
    last[6] = 1;
    MemoryVolumes io(volumes);
    ASSERT_EQ(Join(io), 0);
    // The directory would begin where the joined entries end: at 0.
    ASSERT_EQ(io.out.size(), 22u + 12u);
    EXPECT_EQ(zipfmt::getLE32(io.out.data()), zipfmt::kEndSig);
    // Both disk numbers go back to 0, as the result is a single volume. The size of 34 bytes
    // checked above also shows that the marker is not carried over.
    EXPECT_EQ(zipfmt::getLE16(io.out.data() + 4), 0);
    EXPECT_EQ(zipfmt::getLE16(io.out.data() + 6), 0);
    EXPECT_EQ(zipfmt::getLE32(io.out.data() + 16), 0u);
    EXPECT_EQ(std::string(io.out.begin() + 22, io.out.end()), "nothing here");
}

TEST(JoinCore, EventsInOrder) {
    zipwrite::Archive a;
    a.entries.push_back(zipwrite::file("dir/one.txt", fx::Text(10, 'a'), zipwrite::kStored));
    a.entries.push_back(zipwrite::file("two.txt", fx::Text(9000, 'b'), zipwrite::kStored));
    a.entries[1].dataDescriptor = true;
    zipwrite::SpanOptions o;
    o.volumeSize = 5000;
    MemoryVolumes io(zipwrite::buildSpanned(a, o));
    ASSERT_EQ(Join(io), 0);
    // Sizes: 30 + name + extra + compressed (+16 with a descriptor, whose
    // local compressed size is 0); names with backslashes.
    long bytes = (11 + 10) + (7 + 9000);
    // The total is 21 + 9007 = 9028: names and compressed data, without the 30-byte headers. The
    // size given at the start of each file does count the header, so the first is 51; the second
    // is 53, since its 9000 data bytes are not in the local header.
    std::vector<std::string> want = {
        "files 2",
        "bytes " + std::to_string(bytes),
        "copying dir\\one.txt",
        "begin dir\\one.txt " + std::to_string(30 + 11 + 10),
        "advance 30",
        "advance 11",
        "advance 10",
        "copying two.txt",
        "begin two.txt " + std::to_string(30 + 7 + 16),
        "advance 30",
        "advance 7",
        // 9000 bytes in chunks of 8192; the first volume ends inside them.
    };
    // Must stop the test if it fails, because the loop below indexes io.events up to the length of
    // want.
    ASSERT_GE(io.events.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(io.events[i], want[i]) << "event " << i;
    // How the 9000 bytes are split depends on where the volume ends, so only the sum and the chunk
    // limit are checked. Any event other than an advance ends the test here.
    long data = 0;
    size_t i = want.size();
    for (; i < io.events.size(); ++i) {
        ASSERT_EQ(io.events[i].rfind("advance ", 0), 0u) << io.events[i];
        long n = std::stol(io.events[i].substr(8));
        EXPECT_LE(n, 8192);
        data += n;
    }
    EXPECT_EQ(data, 9000 + 16);  // data, then the descriptor; nothing reported after the local entries
}

// A set broken in one place, and the message the joining ends with.
struct BrokenCase {
    // The archive function runs before the volumes are built and the volumes function on the
    // finished bytes, so a case can spoil either the writer's input or its output.
    const char* what;
    int id;
    std::function<void(zipwrite::Archive&)> archive;
    std::function<void(std::vector<Bytes>&)> volumes;
};

TEST(JoinCore, BrokenSetsEndWithTheirMessage) {
    // Generic, so the same lambda fits both function fields of a case that leaves that stage
    // alone.
    auto none = [](auto&) {};
    // In the first volume bytes 0 to 3 are the marker and byte 4 begins the first local signature,
    // hence the indexes 2 and 4. In the case with too many headers of a name, raw.bin's local
    // header takes the central entry of last.txt, and the real last.txt then finds none left.
    std::vector<BrokenCase> cases = {
        {"no spanning marker", ZM_SpanMarkerError, none, [](std::vector<Bytes>& v) { v[0][2] = 'X'; }},
        {"local signature", ZM_LocalSigError, none, [](std::vector<Bytes>& v) { v[0][4] = 'X'; }},
        {"local name matching no central entry", ZM_LocalNotFound,
         [](zipwrite::Archive& a) { a.entries[1].localName = "other.bin"; }, none},
        {"more local headers of a name than central entries", ZM_LocalNotFound,
         [](zipwrite::Archive& a) { a.entries[1].localName = "last.txt"; }, none},
        {"central signature", ZM_CentralSigError, none,
         [](std::vector<Bytes>& v) {
             // Looks for the first central signature in the set and changes only its last byte,
             // then returns, so the later records stay whole.
             for (Bytes& vol : v)
                 for (size_t i = 0; i + 4 <= vol.size(); ++i)
                     if (zipfmt::getLE32(vol.data() + i) == zipfmt::kCentralSig) {
                         vol[i + 3] = 9;
                         return;
                     }
         }},
        {"data running past the last volume", ZM_DataReadError,
         [](zipwrite::Archive& a) { a.entries[2].localCompressedSize = 100000; }, none},
        {"central directory past the end of its volume", ZM_CentralReadError, none,
         [](std::vector<Bytes>& v) {
             Bytes& last = v.back();
             // Counting back by the fixed size alone works because this archive has no comment
             // after the end record.
             size_t e = last.size() - zipfmt::kEndSize;
             last[e + 6] = last[e + 4];  // directory on the last volume...
             last[e + 7] = last[e + 5];
             // Third byte of the 32-bit directory offset at 16: a 1 there adds 65536, while a
             // volume has at most 1000 bytes.
             last[e + 18] = 0x01;  // ...far beyond its end
         }},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so no damage is carried into the next.
        zipwrite::Archive a = ThreeFiles();
        c.archive(a);
        zipwrite::SpanOptions o;
        o.volumeSize = 1000;
        std::vector<Bytes> volumes = zipwrite::buildSpanned(a, o);
        c.volumes(volumes);
        MemoryVolumes io(volumes);
        EXPECT_EQ(Join(io), c.id);
    }
}

TEST(JoinCore, FailedWriteNamesTheStretch) {
    struct Case {
        long after;
        int id;
    };
    // Local header at 0 (30 + 15 name bytes), then its 700 data bytes deflated.
    for (Case c : {Case{10, ZM_LocalWriteError}, Case{50, ZM_DataReadError}}) {
        // With a limit of 10 the 30-byte header is refused at once. With 50 the 45 bytes of header
        // and name go through and the data is what fails, which is reported with the same id as
        // data that cannot be read.
        MemoryVolumes io(zipwrite::buildSpanned(ThreeFiles(), zipwrite::SpanOptions{}));
        io.failWritesAfter = c.after;
        EXPECT_EQ(Join(io), c.id) << c.after;
    }
}

TEST(JoinCore, FindZipEntrySkipsTakenAndIgnoresCaseOfLettersOnly) {
    SpanTable table(3);
    // The first two names are equal once A to Z are folded, and the byte 0xC4 is the same in both,
    // so a lookup can match either one and the flags decide which.
    const char* names[] = {"A\xC4.txt", "a\xC4.TXT", "b.txt"};
    for (int i = 0; i < 3; ++i) {
        table[i].Name = names[i];
        table[i].NameLen = static_cast<uint16_t>(table[i].Name.size());
    }
    auto find = [&](const std::string& n) {
        // The member pointer tells the search which flag marks an entry as taken; here it is the
        // one for local headers.
        return FindZipEntry(table, reinterpret_cast<const uint8_t*>(n.data()), n.size(), &MDZipData::LocalMatched);
    };
    EXPECT_EQ(find("a\xC4.txt"), 0);
    // 0xE4 is 0xC4 with the bit 0x20 set, the same step that leads from A to a, so a fold applied
    // to every byte would wrongly match here.
    EXPECT_EQ(find("a\xE4.txt"), -1);  // only A to Z fold
    EXPECT_EQ(find("b.tx"), -1);
    // With entry 0 taken the same name must give entry 1, and with both taken nothing, though the
    // names still match. Entry 2 is still found, since its own flag is clear.
    table[0].LocalMatched = true;
    EXPECT_EQ(find("a\xC4.txt"), 1);
    table[1].LocalMatched = true;
    EXPECT_EQ(find("a\xC4.txt"), -1);
    EXPECT_EQ(find("B.TXT"), 2);
}

}  // namespace
