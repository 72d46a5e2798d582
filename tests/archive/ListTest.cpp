// Listing archives by setting ZipFileName.
#include <gtest/gtest.h>

#include <stdexcept>

#include "vcl/Forms.h"
#include "tests/archive/Fixtures.h"
#include "tests/archive/TestZip.h"
#include "tests/unzdll/ReaderCases.h"

namespace {

using zipwrite::Bytes;

// A component that records its reports and directory updates.
struct Lister {
    TestZip zip;
    std::vector<Report> reports;
    int updates = 0;
    // The update handler captures this, so a Lister must stay where it was constructed and not be
    // copied or moved.
    explicit Lister(bool unattended = true) {
        zip.Unattended = unattended;
        RecordMessages(zip, reports);
        zip.OnDirUpdate = [this](TObject* sender) {
            // Checked at each update, so every test using a Lister also proves that the component
            // passes itself as sender.
            EXPECT_EQ(sender, &zip);
            ++updates;
        };
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : zip.ZipContents()) names.push_back(e->FileName);
        return names;
    }
    // The ids of the reports, told by their texts.
    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (const auto& r : reports) {
            // A text that matches none of the known ids stays -1, so an unexpected report makes
            // the comparison in the test fail instead of vanishing.
            int id = -1;
            // Only these ids are recognised, and only by their whole text. A test that expects
            // another message must add its id here.
            for (int known : {10103, 10201, 10202, 10203, 10204, 11001, 11013, 11015, 11017, 11022, 11036, 11045})
                if (TestZip::LoadZipStr(known, "") == r.text) id = known;
            ids.push_back(id);
        }
        return ids;
    }
};

// After every listing, good or bad: file closed, cursor back.
void ExpectClosed(TestZip& zip) {
    EXPECT_FALSE(zip.InFile.IsOpen());
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

class ListTest : public ::testing::Test {
protected:
    // Returns the full path, ready for SetFileName. The folder belongs to the fixture, which the
    // test framework builds anew for each test.
    std::string Save(const std::string& name, const Bytes& bytes) {
        std::string path = dir / name;
        zipwrite::save(path, bytes);
        return path;
    }
    ts::TempDir dir{"h3list"};
};

TEST_F(ListTest, ListsEveryEntryInOrder) {
    zipwrite::Archive a = fx::Plain(4);
    a.entries[1].comment = "second";
    a.comment = "archive comment";
    std::string path = Save("plain.zip", zipwrite::build(a));
    Lister l;
    // Gives the cursor a known start, so that the default found by ExpectClosed is the one to
    // return to.
    Screen->SetCursor(crDefault);
    l.zip.SetFileName(path);
    EXPECT_EQ(l.zip.ZipFileName(), path);
    EXPECT_EQ(l.zip.Count(), 4);
    EXPECT_EQ(l.Names(), fx::Names(a));
    // The comment sits on entry 1 only, so this also shows that comments stay with their own
    // entry.
    EXPECT_EQ(l.zip.ZipContents()[1]->FileComment, "second");
    EXPECT_EQ(l.zip.ZipComment(), "archive comment");
    EXPECT_EQ(l.updates, 1);
    EXPECT_TRUE(l.reports.empty());
    EXPECT_EQ(l.zip.LastDiskNr, 0);
    ExpectClosed(l.zip);

    l.zip.SetFileName(path);  // the same name lists again
    EXPECT_EQ(l.updates, 2);
    EXPECT_EQ(l.zip.Count(), 4);
}

TEST_F(ListTest, NoFileGivesAnEmptyListingSilently) {
    std::string path = Save("plain.zip", zipwrite::build(fx::Plain(2)));
    // An empty name, a missing file in an existing folder, and a path on a drive taken not to
    // exist.
    for (std::string name : {std::string(), dir / "missing.zip", std::string("Q:\\nodrive.zip")}) {
        SCOPED_TRACE(name);
        // Attended, so that a box would show if the listing tried to raise one.
        Lister l(false);
        BoxWatcher boxes;
        // A good archive is listed first; only then does a count of 0 prove that the old listing
        // was dropped. Each of the two settings fires the update event, hence 2 below.
        l.zip.SetFileName(path);
        l.zip.SetFileName(name);
        EXPECT_EQ(l.zip.Count(), 0);
        EXPECT_TRUE(l.zip.ZipContents().empty());
        EXPECT_EQ(l.updates, 2);
        EXPECT_TRUE(l.reports.empty());
        EXPECT_TRUE(boxes.Boxes().empty());
    }
}

TEST_F(ListTest, SelfExtractorPrefixWarnsOnceAndListsAll) {
    zipwrite::Archive a = fx::Plain(5);
    a.prefix = Bytes(1000, 'M');
    // The stored offsets ignore the 1000 bytes in front, so each is 1000 too small for the file.
    // The listing has to notice the shift, warn with 10203 and still find all five entries.
    a.offsetsFromArchiveStart = true;
    std::string path = Save("sfx.exe", zipwrite::build(a));
    Lister l(false);
    TCursor during = crDefault;
    // Replaces the recorder set by Lister, because the cursor can only be seen as busy from inside
    // the event. It fills the same reports list, so Ids still works.
    l.zip.OnMessage = [&](TObject*, int, const String& text) {
        during = Screen->Cursor();
        l.reports.push_back({0, text, l.zip.ErrCode()});
    };
    BoxWatcher boxes;
    l.zip.SetFileName(path);
    EXPECT_EQ(during, crHourGlass);
    ExpectClosed(l.zip);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Warning - Error in zip structure!"});
    EXPECT_EQ(l.Ids(), std::vector<int>{10203});
    EXPECT_EQ(l.zip.Count(), 5);
    EXPECT_EQ(l.Names(), fx::Names(a));
}

// An archive of exactly `size` bytes (its comment fills it up) plus `tail`.
Bytes SizedWithTail(size_t size, const Bytes& tail) {
    zipwrite::Archive a = fx::Plain(2);
    // The archive is built once without a comment to learn its bare size, and the comment makes up
    // the difference. The size asked for must not be below that bare size, or the unsigned
    // subtraction wraps.
    a.comment = std::string(size - zipwrite::build(a).size(), 'c');
    a.trailing = tail;
    return zipwrite::build(a);
}

TEST_F(ListTest, TrailingBytesWarnUnlessTheyPadABlock) {
    // 4093 bytes and a tail of 3 end at 4096, a full block. Three zero bytes then pass as padding,
    // but a 9 among them makes the tail garbage and brings 10204.
    struct Case {
        Bytes tail;
        std::vector<int> ids;
    } cases[] = {{{0, 0, 0}, {}}, {{0, 0, 9}, {10204}}};
    for (const Case& c : cases) {
        Lister l;
        l.zip.SetFileName(Save("padded.zip", SizedWithTail(4093, c.tail)));
        EXPECT_EQ(l.Ids(), c.ids);
        EXPECT_EQ(l.zip.Count(), 2);  // listed either way
    }
}

// Slashes turn into backslashes at every level, and folders remain entries of their own, known by
// the closing backslash.
TEST_F(ListTest, FoldersAndSlashes) {
    zipwrite::Archive a;
    a.entries.push_back(zipwrite::folder("top/"));
    a.entries.push_back(zipwrite::folder("top/sub/"));
    a.entries.push_back(zipwrite::file("top/sub/file.txt", "x", zipwrite::kStored));
    Lister l;
    l.zip.SetFileName(Save("tree.zip", zipwrite::build(a)));
    EXPECT_EQ(l.Names(), (std::vector<std::string>{"top\\", "top\\sub\\", "top\\sub\\file.txt"}));
}

// An archive without entries is valid: the count is 0 as after a failure, but the file name is
// kept and nothing is reported.
TEST_F(ListTest, EmptyArchiveListsNothingAndSucceeds) {
    Lister l;
    std::string path = Save("empty.zip", zipwrite::build(zipwrite::Archive()));
    l.zip.SetFileName(path);
    EXPECT_EQ(l.zip.Count(), 0);
    EXPECT_EQ(l.zip.ZipFileName(), path);
    EXPECT_TRUE(l.reports.empty());
    EXPECT_EQ(l.updates, 1);
}

TEST_F(ListTest, OemNamesAreConvertedByHostAndCodePage) {
    // OEM 437 0x81 is u-umlaut, 0xFC in ANSI 1252.
    struct Case {
        // With cpAUTO the host decides: 0 and 6 are converted, 3 is not, and 11 only when made by
        // version 50, not 20. cpNone leaves even host 0 alone, and cpOEM converts whatever the
        // host.
        uint8_t host;
        uint8_t madeBy;
        CPOpts page;
        bool converted;
    } cases[] = {
        {0, 20, cpAUTO, true},  {6, 20, cpAUTO, true},  {11, 50, cpAUTO, true}, {11, 20, cpAUTO, false},
        {3, 20, cpAUTO, false}, {0, 20, cpNone, false}, {3, 20, cpOEM, true},   {11, 20, cpOEM, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.host) + "/" + std::to_string(c.madeBy) + "/" + std::to_string(c.page));
        zipwrite::Archive a;
        a.entries.push_back(zipwrite::file("M\x81nchen/a.txt", "x", zipwrite::kStored));
        a.entries[0].host = c.host;
        a.entries[0].madeBy = c.madeBy;
        a.entries[0].comment = "gr\x81n";
        // The literal is split because b and e are hex digits: written in one piece, "\x81be"
        // would be read as a single escape.
        a.comment =
            "\x81"
            "ber";
        Lister l;
        l.zip.CodePage = c.page;
        l.zip.SetFileName(Save("oem.zip", zipwrite::build(a)));
        ASSERT_EQ(l.zip.Count(), 1);
        // The one byte that tells the outcome; the name, the entry comment and the archive comment
        // must all agree on it.
        const char u = c.converted ? '\xFC' : '\x81';
        EXPECT_EQ(l.zip.ZipContents()[0]->FileName, std::string("M") + u + "nchen\\a.txt");
        EXPECT_EQ(l.zip.ZipContents()[0]->FileComment, std::string("gr") + u + "n");
        EXPECT_EQ(l.zip.ZipComment(), std::string(1, u) + "ber");  // by the last header's host
    }
}

TEST_F(ListTest, EachEntryIsConvertedByItsOwnHost) {
    zipwrite::Archive a;
    // The same byte 0x81 ends both names, so a differing result can only come from the host of
    // each entry.
    a.entries.push_back(zipwrite::file("dos\x81", "x", zipwrite::kStored));
    a.entries.push_back(zipwrite::file("unix\x81", "x", zipwrite::kStored));
    a.entries[1].host = zipwrite::kHostUnix;
    Lister l;
    l.zip.SetFileName(Save("mixed.zip", zipwrite::build(a)));
    EXPECT_EQ(l.Names(), (std::vector<std::string>{"dos\xFC", "unix\x81"}));
    // The host of the last header read stays in the component.
    EXPECT_EQ(l.zip.LastHostSystem, 3);
}

// One way to break an archive, with the outcome expected. The last of ids is the error that ended
// the listing; any before it are warnings. An entry counts as kept once its header and name were
// read.
struct Damage {
    const char* what;
    std::function<Bytes()> make;
    std::vector<int> ids;  // every report, in order
    size_t kept;           // entries left in ZipContents
};

// Low byte first, as zip stores its numbers: 999 (0x03E7) becomes E7 03. Both bytes must already
// lie inside the buffer.
void Patch16(Bytes& b, uint64_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Builds three good entries and hands the bytes over with the offsets of that same build. The
// plain function pointer accepts only lambdas without captures.
Bytes Damaged(void (*damage)(Bytes&, const zipwrite::Layout&)) {
    zipwrite::Layout layout;
    Bytes b = zipwrite::build(fx::Plain(3), &layout);
    damage(b, layout);
    return b;
}

// Each case changes just one thing, so its report can be traced to that change. Ten bytes are
// fewer than the 22 of an end record, so no archive is recognised at all.
std::vector<Damage> Damages() {
    return {
        {"ten bytes", [] { return Bytes(10, 'z'); }, {11036}, 0},
        {"third signature",
         [] { return Damaged([](Bytes& b, const zipwrite::Layout& l) { b[l.centralHeaders[2].offset + 2] = 9; }); },
         {11015},
         2},
        {"name runs out",
         [] {
             // Offset 28 of a central header holds the name length. The third name now claims 999
             // bytes, more than the file has left, so only the first two entries are kept.
             return Damaged(
                 [](Bytes& b, const zipwrite::Layout& l) { Patch16(b, l.centralHeaders[2].offset + 28, 999); });
         },
         {11017},
         2},
        {"comment runs out",
         [] {
             // Offset 32 holds the comment length. The third entry's name was read before its
             // comment failed, so all three entries are kept.
             return Damaged(
                 [](Bytes& b, const zipwrite::Layout& l) { Patch16(b, l.centralHeaders[2].offset + 32, 999); });
         },
         {11022},
         3},
        {"too many entries",
         [] { return Damaged([](Bytes& b, const zipwrite::Layout& l) { Patch16(b, l.endRecord.offset + 10, 4); }); },
         {11013},
         3},
        {"directory before the start",
         [] {
             // Offset 14 of the end record is the upper half of the directory size. With 0x7000
             // there the size is over 1.8 billion bytes, which puts the start of the directory
             // before the file: first the warning 10203, then the seek error 10201.
             return Damaged([](Bytes& b, const zipwrite::Layout& l) { Patch16(b, l.endRecord.offset + 14, 0x7000); });
         },
         {10203, 10201},
         0},
        {"first file of a set",
         [] {
             // Volumes of 200 bytes split six entries, and only the first volume is saved, so the
             // listing must ask for the last file of the set.
             zipwrite::SpanOptions opt;
             opt.volumeSize = 200;
             return zipwrite::buildSpanned(fx::Plain(6), opt).front();
         },
         {11045},
         0},
    };
}

TEST_F(ListTest, DamagedArchivesEndTheListingWithTheirMessage) {
    for (const Damage& d : Damages()) {
        SCOPED_TRACE(d.what);
        std::string path = Save("damaged.zip", d.make());
        Lister l;
        l.zip.SetFileName(path);
        EXPECT_EQ(l.Ids(), d.ids);
        EXPECT_EQ(l.zip.ErrCode(), d.ids.back());
        EXPECT_EQ(l.zip.Message(), TestZip::LoadZipStr(d.ids.back(), ""));
        EXPECT_EQ(l.reports.back().text, l.zip.Message());
        // After an error the component no longer names the file, which tells a failed listing from
        // an empty archive.
        EXPECT_EQ(l.zip.ZipFileName(), "");
        EXPECT_EQ(l.zip.Count(), 0);
        // The entries read before the damage stay in ZipContents although Count is 0, so the two
        // must not be taken for the same number after a failure.
        EXPECT_EQ(l.zip.ZipContents().size(), d.kept);
        EXPECT_EQ(l.updates, 1);
        ExpectClosed(l.zip);
    }
}

TEST_F(ListTest, UnattendedSuppressesEveryBoxButNotTheEvent) {
    for (bool unattended : {false, true}) {
        SCOPED_TRACE(unattended);
        BoxWatcher boxes;
        std::vector<std::string> texts;
        for (const Damage& d : Damages()) {
            Lister l(unattended);
            l.zip.SetFileName(Save("damaged.zip", d.make()));
            for (const Report& r : l.reports) texts.push_back(r.text);
        }
        // Seven kinds of damage give eight reports, as the directory case brings two.
        EXPECT_EQ(texts.size(), 8u);
        // Attended, the boxes repeat the event texts one for one and in the same order; unattended
        // there are none, while the count of events above stays the same.
        EXPECT_EQ(boxes.Texts(), unattended ? std::vector<std::string>() : texts);
    }
}

TEST_F(ListTest, AnArchiveThatCannotBeOpenedGives11001) {
    std::string path = Save("locked.zip", zipwrite::build(fx::Plain(2)));
    // Share mode 0 keeps everyone else from opening the file until the handle is closed.
    HANDLE lock = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    Lister l;
    l.zip.SetFileName(path);
    // Released before the checks, so that a failing check cannot leave the file locked.
    CloseHandle(lock);
    // A file that exists but cannot be opened is reported, unlike a missing one, which gives a
    // silent empty listing.
    EXPECT_EQ(l.Ids(), std::vector<int>{11001});
    EXPECT_EQ(l.zip.Count(), 0);
}

TEST_F(ListTest, OtherFailuresHaveTheirOwnIds) {
    zipwrite::Archive a = fx::Plain(2);
    a.prefix = Bytes(100, 'M');
    // The warning is needed only to get into the handler while the listing is still running; the
    // exception thrown there then passes through the listing itself.
    a.offsetsFromArchiveStart = true;  // brings a warning, whose handler fails
    std::string path = Save("sfx.exe", zipwrite::build(a));
    struct Case {
        std::function<void()> fail;
        int id;
    } cases[] = {
        {[] { throw std::bad_alloc(); }, 10103},
        {[] { throw std::runtime_error("other"); }, 10202},
    };
    for (const Case& c : cases) {
        TestZip zip;
        zip.Unattended = true;
        std::vector<int> seen;
        zip.OnMessage = [&](TObject*, int, const String&) {
            seen.push_back(zip.ErrCode());
            // Throws on the first report only. The second comes from the component's own handling
            // of that exception, with 10103 for lack of memory and 10202 for any other standard
            // exception.
            if (seen.size() == 1) c.fail();
        };
        zip.SetFileName(path);
        EXPECT_EQ(seen, (std::vector<int>{10203, c.id}));
        EXPECT_EQ(zip.ZipFileName(), "");
        EXPECT_EQ(zip.Count(), 0);
        ExpectClosed(zip);
    }
}

}  // namespace

namespace {

// A report handler that raises, wherever the listing ends up reporting: the
// closing part still runs and nothing reaches the caller.
TEST_F(ListTest, ARaisingReportHandlerSkipsNoClosingPart) {
    zipwrite::Archive sfx = fx::Plain(2);
    sfx.prefix = Bytes(100, 'M');
    sfx.offsetsFromArchiveStart = true;  // brings the warning 10203 first
    struct Case {
        const char* what;
        Bytes bytes;
        std::function<void()> firstFailure;  // thrown by the first report's handler
        // ErrCode as each event saw it. The file that is no zip shows 0, since its code is
        // recorded after the event. The other two show the warning and then the id of the failure
        // it caused.
        std::vector<int> seen;
    } cases[] = {
        {"not a zip (ErrCode changes after the event)", Bytes(300, 'x'), [] { throw Exception("handler"); }, {0}},
        {"memory, then the handler", zipwrite::build(sfx), [] { throw std::bad_alloc(); }, {10203, 10103}},
        {"other, then the handler", zipwrite::build(sfx), [] { throw std::runtime_error("x"); }, {10203, 10202}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = Save("raising.zip", c.bytes);
        Lister l;
        std::vector<int> seen;
        l.zip.OnMessage = [&](TObject*, int, const String&) {
            seen.push_back(l.zip.ErrCode());
            // On the first report this throws the exception of the case; later reports reach the
            // throw below, so the report about the failure fails too.
            if (seen.size() == 1) c.firstFailure();
            throw Exception("from the report handler");
        };
        EXPECT_NO_THROW(l.zip.SetFileName(path));
        EXPECT_EQ(seen, c.seen);
        // The update event still comes exactly once, though the reporting was cut short by an
        // exception.
        EXPECT_EQ(l.updates, 1);
        EXPECT_EQ(l.zip.ZipFileName(), "");
        EXPECT_EQ(l.zip.Count(), 0);
        ExpectClosed(l.zip);
        // Not locked against writers any more.
        HANDLE w = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        // Opening for writing works only if the component has given up its own handle, so this
        // checks the lock itself and not just the IsOpen flag.
        EXPECT_NE(w, INVALID_HANDLE_VALUE);
        if (w != INVALID_HANDLE_VALUE) CloseHandle(w);
    }
}

}  // namespace

namespace {

// Past 65535 entries the end record's counts are saturated and a Zip64 end
// record holds the real ones: every entry is listed, without a warning.
TEST_F(ListTest, AZip64EndRecordListsEveryEntry) {
    // 70000 does not fit in the 16-bit counts of the end record, so the listing must take the
    // number from the Zip64 record.
    zipwrite::Archive a = fx::Plain(70000);
    for (bool saturateOffsets : {true, false}) {
        SCOPED_TRACE(saturateOffsets ? "offsets saturated too" : "counts saturated");
        Lister l;
        l.zip.SetFileName(Save("many.zip", fx::WithZip64End(a, saturateOffsets)));
        // The text is streamed only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(l.reports.empty()) << l.reports.front().text;
        // Stops here on a wrong count, before the comparison of 70000 names.
        ASSERT_EQ(l.zip.Count(), 70000);
        EXPECT_EQ(l.Names(), fx::Names(a));
        EXPECT_EQ(l.zip.LastDiskNr, 0);
        ExpectClosed(l.zip);
    }
}

}  // namespace

// The archives other readers agree on, through the component: listed whole
// (names in the ANSI code page, 1252 here) or refused with their message.
TEST_F(ListTest, ReadsTheCorpusAsOtherReadersDo) {
    for (const readercases::Case& c : readercases::all(true)) {
        SCOPED_TRACE(c.name);
        const std::string path = Save(c.name, c.bytes);
        Lister l;
        l.zip.SetFileName(path);
        // A nonzero listId is the message the archive is refused with, and then nothing is
        // counted; zero means that it must list c.listed entries.
        EXPECT_EQ(l.zip.Count(), static_cast<int>(c.listId ? 0 : c.listed));
        if (c.listId) {
            EXPECT_EQ(l.zip.ErrCode(), c.listId);
            EXPECT_EQ(l.zip.ZipFileName(), "");
            continue;
        }
        // A program in front is worth its warning (10203), no more.
        EXPECT_TRUE(l.zip.ErrCode() == 0 || l.zip.ErrCode() == 10203) << l.zip.ErrCode();
        const std::vector<std::string> names = l.Names();
        // Only the leading names given by the case are compared. The bound on names keeps a short
        // listing, already reported by the count above, from being read past its end.
        for (size_t i = 0; i < c.firstNames.size() && i < names.size(); ++i) EXPECT_EQ(names[i], c.firstNames[i]);
        ExpectClosed(l.zip);
    }
}
