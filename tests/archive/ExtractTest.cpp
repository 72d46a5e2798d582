// Extract against a stand-in library (double\UNZDLL.DLL) that hands each
// call to hooks of this program, and against our real UNZDLL.DLL.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>

#include "vcl/Forms.h"
#include "tests/archive/Fixtures.h"
#include "tests/archive/TestZip.h"
#include "unzdll/include/UnzRecords.h"
#include "tests/archive/doubles/DoubleHooks.h"
#include "base/LateCalls.h"
#include "tests/support/Faults.h"

namespace {

std::function<int32_t()> versionHook;
std::function<int32_t(void*)> execHook;

}  // namespace

// An answer below 152 selects the long record layout in these tests, so the 0 given without a hook
// counts as a long-layout library too.
extern "C" __declspec(dllexport) int32_t DoubleVersion() {
    return versionHook ? versionHook() : 0;
}
extern "C" __declspec(dllexport) int32_t DoubleExec(void* params) {
    return execHook ? execHook(params) : 0;
}

namespace {

// Where each field lies, written out per architecture (32-bit: the historic
// offsets; 64-bit: the same fields with pointers widened).
struct Offsets {
    // The fields up to archive lie at the same place in both layouts; after them the layouts part.
    // The tables below are filled by position, so the order of declaration here must match the
    // order of the numbers there.
    size_t handle, caller, version, callback, trace, codePage, password, test, reserved1, reserved2, one, verbose,
        update, freshen, dirNames, overwrite, count, archive;
    // The short layout holds one pointer to a separate file list, then a gap that must be zero,
    // then the value 7. In 32-bit the pointer takes bytes 72 to 75, the gap 76 to 143, and the 7
    // lies at 144.
    size_t shortList, shortSeven, shortSize;
    // The long layout holds the 7 first and then the name pointers themselves, in 4097 slots: in
    // 32-bit 76 + 4 * 4097 = 16464 bytes.
    size_t longSeven, longNames, longSize;
    // Size of one entry in the short layout's file list. The name pointer comes first; the rest of
    // the entry is expected to be zero.
    size_t entrySize;
};
#ifdef _WIN64
// Pointers are aligned to 8 here, which leaves padding: version ends at 20 but callback starts at
// 24, and the long layout's 7 ends at 100 but the names start at 104. CheckRecord demands zeros in
// these gaps as well.
constexpr Offsets At = {
    0, 8, 16, 24, 32, 36, 40, 48, 52, 56, 60, 64, 68, 72, 76, 80, 84, 88, 96, 172, 176, 96, 104, 104 + 8 * 4097, 80};
#else
constexpr Offsets At = {0,  4,  8,  12, 16, 20, 24,  28,  32, 36, 40,    44, 48,
                        52, 56, 60, 64, 68, 72, 144, 148, 72, 76, 16464, 72};
#endif
constexpr size_t P = sizeof(void*);

// What the library saw, copied while the call ran (its pointers die after it).
struct Call {
    // Strings, names and bytes are copies and stay valid after the call. The pointers inside bytes
    // and entries, and params and unzParams, may then only be compared, not followed.
    bool called = false;
    std::vector<uint8_t> bytes;  // the whole record
    std::string archive, password;
    std::vector<std::string> names;
    std::vector<uint8_t> entries;  // short layout: the file list, FileCount entries
    std::string cwd;
    bool archiveExisted = false;
    std::string archiveBytes;
    bool busy = false;
    void* params = nullptr;
    void* unzParams = nullptr;

    // The copy through memcpy avoids an unaligned or wrongly typed read from the byte vector.
    // There is no range check: at + 4 must lie within the recorded size.
    uint32_t U32(size_t at) const {
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    }
    // What the pointer refers to may be read only while the call still runs, as Snapshot does;
    // later checks compare the value alone.
    void* Ptr(size_t at) const {
        void* v;
        std::memcpy(&v, bytes.data() + at, P);
        return v;
    }
};

void* PtrAt(const void* base, size_t at) {
    void* v;
    std::memcpy(&v, static_cast<const uint8_t*>(base) + at, P);
    return v;
}

// Must run inside the library call. The caller says which layout applies, and it has to agree with
// the version the library reported, since the size and the place of the names depend on it.
Call Snapshot(void* params, bool longLayout, TestZip& zip) {
    Call s;
    s.called = true;
    s.params = params;
    s.unzParams = zip.UnzParams;
    s.busy = zip.Busy;
    size_t size = longLayout ? At.longSize : At.shortSize;
    const auto* p = static_cast<const uint8_t*>(params);
    s.bytes.assign(p, p + size);
    s.archive = static_cast<const char*>(s.Ptr(At.archive));
    s.password = static_cast<const char*>(s.Ptr(At.password));
    int count = static_cast<int>(s.U32(At.count));
    if (longLayout) {
        // The limit is the number of slots in the long layout, so a wrong count in the record
        // cannot lead the loop past the copied bytes.
        for (int i = 0; i < count && i < 4097; ++i)
            s.names.push_back(static_cast<const char*>(s.Ptr(At.longNames + P * i)));
    } else if (count > 0) {
        // Reached only with at least one name. For a count of 0 the list is not read, and entries
        // and names stay empty.
        const auto* list = static_cast<const uint8_t*>(s.Ptr(At.shortList));
        s.entries.assign(list, list + At.entrySize * count);
        // The names are reached through the original list, at multiples of the entry size: in
        // 32-bit the third name pointer lies at 72 * 2 = 144.
        for (int i = 0; i < count; ++i) s.names.push_back(static_cast<const char*>(PtrAt(list, At.entrySize * i)));
    }
    // The current directory and the archive file are looked at now because both can change once
    // the call is over: a joined archive is deleted after it.
    s.cwd = ts::CurrentDir();
    s.archiveExisted = ts::FileExists(s.archive);
    if (s.archiveExisted) s.archiveBytes = ts::ReadFile(s.archive);
    return s;
}

// Sends one callback record through the record's Callback; returns the answer.
int32_t CallBack(void* params, int32_t action, int32_t error = 0, int32_t size = 0, const char* text = "") {
    // Plays the library's part in a callback: the record is built from zero, and both the receiver
    // and the function come from the record that Extract passed in. Valid only while that call
    // runs.
    ZCallBackStruct rec;
    std::memset(&rec, 0, sizeof rec);
    rec.Caller = PtrAt(params, At.caller);
    rec.ActionCode = action;
    rec.ErrorCode = error;
    rec.Size = size;
    // One byte less than the buffer is copied, so the last byte keeps the zero from memset and a
    // longer text is cut but still terminated.
    std::strncpy(rec.Text, text, sizeof rec.Text - 1);
    auto callback = reinterpret_cast<ZCallbackFunc>(PtrAt(params, At.callback));
    // The tests expect 0 when the library may go on and 1 when it should stop.
    return callback(&rec);
}

std::string DoubleDir() {
    return ts::ThisExeDir() + "\\double";
}
// The full path tells this library from the one of the same name in the real folder.
// GetModuleHandle adds no reference, so asking does not keep the library loaded.
bool DoubleLoaded() {
    return GetModuleHandleA((DoubleDir() + "\\UNZDLL.DLL").c_str()) != nullptr;
}

// A listed one-volume archive, the stand-in library and a target folder.
class ExtractTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook reads the member at each call, so a test can switch layouts between two
        // extractions just by assigning version.
        versionHook = [this] { return version; };
        execHook = [this](void* params) {
            // The snapshot comes before onExec, so the record is kept even when the test's own
            // hook ends in a fault or changes the component.
            seen.push_back(Snapshot(params, version < 152, zip));
            // Without onExec the answer is the number of names passed, which Extract then shows as
            // SuccessCount: two names give 2.
            return onExec ? onExec(params) : static_cast<int32_t>(seen.back().names.size());
        };
        // The archive has to be on disk before SetFileName, which lists it; the count of 3 below
        // confirms the listing.
        zipwrite::save(archive, zipwrite::build(fx::ThreeFiles()));
        zip.Unattended = true;
        zip.SetDLLDirectory(DoubleDir());
        zip.SetFileName(archive);
        ASSERT_EQ(zip.Count(), 3);
        // Extract can change the current directory, which belongs to the whole process. TearDown
        // goes back to this one so that the next test starts from the same place.
        GetCurrentDirectoryA(MAX_PATH, startDir);
    }
    void TearDown() override {
        zip.Unload_Unz_Dll();
        SetCurrentDirectoryA(startDir);
        // Both hooks hold a pointer to this fixture object, which is destroyed after the test, so
        // they must not outlive it.
        versionHook = nullptr;
        execHook = nullptr;
    }
    // Adds to the list and does not replace it. Names left over from an extraction that never
    // reached the library are still there.
    void Names(std::initializer_list<const char*> names) {
        for (const char* n : names) zip.FSpecArgs()->Add(n);
    }

    ts::TempDir dir{"ex"};
    // Built from dir, so it must be declared after it: members are initialised in order of
    // declaration.
    std::string archive = dir / "three.zip";
    TestZip zip;
    // 152 is the lowest version that gets the short layout; 151 already gets the long one.
    int32_t version = 152;
    std::function<int32_t(void*)> onExec;
    // One entry for each call that reached the library, in order. An empty vector after Extract
    // therefore proves that nothing was handed over.
    std::vector<Call> seen;
    char startDir[MAX_PATH];
};

// Every byte of the record: the named fields, and zero everywhere else.
void CheckRecord(const Call& s, bool longLayout, TestZip& zip, const std::vector<std::string>& names) {
    // Marks the bytes that belong to a known field. Whatever is still unmarked at the end must be
    // zero, which also catches stray data in padding and unused slots.
    std::vector<bool> named(s.bytes.size(), false);
    auto field = [&](size_t at, size_t width) {
        for (size_t i = 0; i < width; ++i) named[at + i] = true;
    };
    EXPECT_EQ(s.Ptr(At.handle), static_cast<void*>(Application->Handle()));
    field(At.handle, P);
    EXPECT_EQ(s.Ptr(At.caller), static_cast<void*>(&zip));
    field(At.caller, P);
    // The record carries 152 in both layouts, whatever version the library itself reported.
    EXPECT_EQ(s.U32(At.version), 152u);
    field(At.version, 4);
    EXPECT_EQ(s.Ptr(At.callback), reinterpret_cast<void*>(&TestZip::ZCallback));
    field(At.callback, P);
    // These flags are only marked here, since their values depend on the options; the calling test
    // compares them.
    for (size_t at : {At.trace, At.test, At.one, At.verbose, At.update, At.freshen, At.dirNames, At.overwrite})
        field(at, 4);
    // Only two bytes wide: the two that follow remain unmarked and must be zero.
    field(At.codePage, 2);
    // The pointer must be set even without a password, in which case it leads to an empty string.
    EXPECT_NE(s.Ptr(At.password), nullptr);
    field(At.password, P);
    EXPECT_EQ(s.U32(At.one), 1u);
    EXPECT_EQ(s.U32(At.reserved1), 0u);
    EXPECT_EQ(s.U32(At.reserved2), 0u);
    EXPECT_EQ(s.U32(At.count), names.size());
    field(At.count, 4);
    EXPECT_NE(s.Ptr(At.archive), nullptr);
    field(At.archive, P);
    EXPECT_EQ(s.names, names);
    if (longLayout) {
        // A failed ASSERT leaves only this function, not the test that called it. It stands before
        // the loops because they index by these offsets.
        ASSERT_EQ(s.bytes.size(), At.longSize);
        EXPECT_EQ(s.U32(At.longSeven), 7u);
        field(At.longSeven, 4);
        // Only the slots in use are marked, so with two names the other 4095 must hold null.
        for (size_t i = 0; i < names.size(); ++i) field(At.longNames + P * i, P);
    } else {
        ASSERT_EQ(s.bytes.size(), At.shortSize);
        EXPECT_EQ(s.U32(At.shortSeven), 7u);
        field(At.shortSeven, 4);
        EXPECT_NE(s.Ptr(At.shortList), nullptr);
        field(At.shortList, P);
        // Everything behind the name pointer of an entry must be zero: bytes 4 to 71 in 32-bit, 8
        // to 79 in 64-bit.
        for (size_t i = 0; i < names.size(); ++i)
            for (size_t b = P; b < At.entrySize; ++b) EXPECT_EQ(s.entries[At.entrySize * i + b], 0) << i << " " << b;
    }
    for (size_t i = 0; i < s.bytes.size(); ++i)
        if (!named[i]) {
            EXPECT_EQ(s.bytes[i], 0) << "byte " << i;
        }
}

TEST_F(ExtractTest, RecordInBothLayouts) {
    // 152 and 151 lie on either side of the switch between layouts; 400 and 0 show that the choice
    // is a comparison and not a match of single versions.
    for (int v : {152, 400, 151, 0}) {
        SCOPED_TRACE(v);
        version = v;
        bool longLayout = v < 152;
        seen.clear();
        zip.ExtrOptions = ExtrOpts{ExtrDirNames, ExtrOverWrite, ExtrTest};
        zip.Password = "secret";
        zip.CodePage = cpOEM;
        zip.Verbose = true;
        Names({"docs\\readme.txt", "raw.bin"});
        zip.Extract();
        ASSERT_EQ(seen.size(), 1u);
        const Call& s = seen[0];
        CheckRecord(s, longLayout, zip, {"docs\\readme.txt", "raw.bin"});
        EXPECT_EQ(s.archive, archive);
        EXPECT_EQ(s.password, "secret");
        // The field is 16 bits wide but is read as 32, so the mask drops the two bytes behind it.
        EXPECT_EQ(s.U32(At.codePage) & 0xFFFF, 2u);
        EXPECT_EQ(s.U32(At.test), 1u);
        EXPECT_EQ(s.U32(At.dirNames), 1u);
        EXPECT_EQ(s.U32(At.overwrite), 1u);
        EXPECT_EQ(s.U32(At.verbose), 1u);
        EXPECT_EQ(s.U32(At.trace), 0u);
        EXPECT_TRUE(s.busy);
        // While the library runs, the component's UnzParams points at the very record it was
        // given.
        EXPECT_EQ(s.unzParams, s.params);
        // Afterwards: the result kept, the names used up, the record gone.
        EXPECT_EQ(zip.SuccessCount(), 2);
        EXPECT_EQ(zip.FSpecArgs()->Count(), 0);
        EXPECT_EQ(zip.UnzParams, nullptr);
        EXPECT_FALSE(zip.Busy);
        EXPECT_EQ(zip.ErrCode(), 0);
    }
}

TEST_F(ExtractTest, Switches) {
    // The first five members are the settings, the rest the values expected in the record, in the
    // order the test compares them.
    struct Case {
        const char* what;
        ExtrOpts options;
        bool trace, verbose;
        CPOpts codePage;
        uint32_t test, update, freshen, dirNames, overwrite, traceFlag, verboseFlag, cp;
    };
    // Two rows show more than a plain copy of a setting: with freshen and update both chosen only
    // update is passed, and trace alone turns on the verbose flag as well. An automatic code page
    // arrives as 0, cpNone as 1.
    std::vector<Case> cases = {
        {"defaults", {}, false, false, cpAUTO, 0, 0, 0, 0, 0, 0, 0, 0},
        {"freshen and update", {ExtrFreshen, ExtrUpdate}, false, false, cpNone, 0, 1, 0, 0, 0, 0, 0, 1},
        {"freshen", {ExtrFreshen}, false, false, cpAUTO, 0, 0, 1, 0, 0, 0, 0, 0},
        {"trace without verbose", {}, true, false, cpAUTO, 0, 0, 0, 0, 0, 1, 1, 0},
        {"verbose", {ExtrOverWrite}, false, true, cpAUTO, 0, 0, 0, 0, 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        zip.ExtrOptions = c.options;
        zip.Trace = c.trace;
        zip.Verbose = c.verbose;
        zip.CodePage = c.codePage;
        Names({"raw.bin"});
        zip.Extract();
        ASSERT_EQ(seen.size(), 1u);
        const Call& s = seen[0];
        EXPECT_EQ(s.U32(At.test), c.test);
        EXPECT_EQ(s.U32(At.update), c.update);
        EXPECT_EQ(s.U32(At.freshen), c.freshen);
        EXPECT_EQ(s.U32(At.dirNames), c.dirNames);
        EXPECT_EQ(s.U32(At.overwrite), c.overwrite);
        EXPECT_EQ(s.U32(At.trace), c.traceFlag);
        EXPECT_EQ(s.U32(At.verbose), c.verboseFlag);
        EXPECT_EQ(s.U32(At.codePage) & 0xFFFF, c.cp);
        EXPECT_EQ(s.password, "");
    }
}

// Goes through the edges of the name count: 0, exactly 4097, 4098, and 5000 in the layout that
// keeps its list outside the record.
TEST_F(ExtractTest, NoNamesAndManyNames) {
    // No names: FileCount 0 is passed.
    zip.Extract();
    ASSERT_EQ(seen.size(), 1u);
    CheckRecord(seen[0], false, zip, {});

    // The long layout takes 4097 names, every slot filled.
    version = 151;
    seen.clear();
    std::vector<std::string> names;
    for (int i = 0; i < 4097; ++i) names.push_back("n" + std::to_string(i));
    for (const auto& n : names) zip.FSpecArgs()->Add(n);
    zip.Extract();
    ASSERT_EQ(seen.size(), 1u);
    CheckRecord(seen[0], true, zip, names);

    // One more has no room: reported, nothing handed over.
    seen.clear();
    // The previous Extract used up its names, so the list starts empty and ends at 4097 + 1 =
    // 4098.
    for (const auto& n : names) zip.FSpecArgs()->Add(n);
    zip.FSpecArgs()->Add("one too many");
    std::vector<Report> messages;
    RecordMessages(zip, messages);
    zip.Extract();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(zip.ErrCode(), 10504);
    EXPECT_EQ(messages.size(), 1u);
    // The names are dropped here although the library was never called, unlike in the failures
    // without an archive or a library, which keep them.
    EXPECT_EQ(zip.FSpecArgs()->Count(), 0);
    EXPECT_FALSE(zip.Busy);

    // The short layout has no such limit.
    version = 152;
    for (int i = 0; i < 5000; ++i) zip.FSpecArgs()->Add("m" + std::to_string(i));
    zip.Extract();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].names.size(), 5000u);
    EXPECT_EQ(seen[0].names.back(), "m4999");
}

TEST_F(ExtractTest, NoArchive) {
    for (const char* name : {"", "missing.zip"}) {
        SCOPED_TRACE(name);
        // A component of its own, because the fixture's one already has an archive open. Its
        // library would still report to the same hooks, so seen shows whether it was called.
        TestZip other;
        other.Unattended = true;
        other.SetDLLDirectory(DoubleDir());
        other.SetFileName(*name ? dir / name : "");
        other.FSpecArgs()->Add("raw.bin");
        // Set so that the check of the current directory means something: Extract must give up
        // before it changes to this folder.
        other.ExtrBaseDir = dir.Path();
        other.Extract();
        EXPECT_EQ(other.ErrCode(), 10102);
        EXPECT_EQ(other.Message(), "Error - no zip file specified!");
        EXPECT_EQ(other.SuccessCount(), 0);
        EXPECT_EQ(other.FSpecArgs()->Count(), 1);
        EXPECT_EQ(ts::CurrentDir(), std::string(startDir));
        EXPECT_TRUE(seen.empty());
    }
}

TEST_F(ExtractTest, LibraryNotLoadable) {
    zip.SetDLLDirectory(dir.Path());  // no library there, nor beside this program
    std::vector<Report> messages;
    RecordMessages(zip, messages);
    // The second round shows that a failed load is tried and reported again. As the names are
    // kept, the list holds 1 entry after the first round and 2 after the second.
    for (int i = 1; i <= 2; ++i) {
        zip.FSpecArgs()->Add("raw.bin");
        zip.Extract();
        EXPECT_EQ(zip.ErrCode(), 10704);
        EXPECT_EQ(zip.FSpecArgs()->Count(), i);
        EXPECT_EQ(zip.SuccessCount(), 0);
    }
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_TRUE(seen.empty());
}

TEST_F(ExtractTest, LibraryLoadedForTheCallOnly) {
    bool loadedDuring = false;
    // Only code that runs during the call can see the library loaded, so the question is asked
    // from within the hook.
    onExec = [&](void*) {
        loadedDuring = DoubleLoaded();
        return 1;
    };
    ASSERT_FALSE(DoubleLoaded());
    Names({"raw.bin"});
    zip.Extract();
    EXPECT_TRUE(loadedDuring);
    EXPECT_FALSE(DoubleLoaded());

    // Loaded by the owner: it stays.
    zip.Load_Unz_Dll();
    Names({"raw.bin"});
    zip.Extract();
    EXPECT_TRUE(DoubleLoaded());
}

TEST_F(ExtractTest, BaseDirBecomesTheCurrentDirectory) {
    ts::TempDir target("target");
    zip.ExtrBaseDir = target.Path();
    Names({"raw.bin"});
    zip.Extract();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].cwd, target.Path());
    // The folder remains current after Extract returns; it is not put back.
    EXPECT_EQ(ts::CurrentDir(), target.Path());
    // Gives the second half a known starting point. It also leaves target, which is destroyed at
    // the end of this test body, before TearDown would change the directory.
    SetCurrentDirectoryA(startDir);

    // A folder that does not exist stops nothing: the library is still called, in the directory
    // that was current before.
    zip.ExtrBaseDir = dir / "nowhere";
    zip.Extract();
    EXPECT_EQ(seen[1].cwd, std::string(startDir));
    EXPECT_EQ(ts::CurrentDir(), std::string(startDir));
}

TEST_F(ExtractTest, SecondExtractFromAnEventHandlerReturnsAtOnce) {
    int nested = 0;
    // Runs inside the callback, while the outer Extract waits for the library. The name added here
    // comes too late for the record already passed and is discarded with the rest of the list when
    // the outer call ends.
    zip.OnMessage = [&](TObject*, int, const String&) {
        zip.Cancel = true;
        zip.FSpecArgs()->Add("nested.txt");
        ++nested;
        zip.Extract();
        // The nested call cleared the running one's state and did nothing more.
        EXPECT_FALSE(zip.Cancel);
        EXPECT_EQ(zip.ErrCode(), 0);
        EXPECT_EQ(zip.Message(), "");
        EXPECT_TRUE(zip.Busy);
    };
    // Starts at a value the test does not expect, so a callback that never ran cannot pass for the
    // answer 0.
    int32_t answer = -1;
    onExec = [&](void* params) {
        answer = CallBack(params, ActMessage, 3, 0, "from the library");
        return 1;
    };
    Names({"raw.bin"});
    zip.Extract();
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(answer, 0);  // Cancel was cleared again by the nested call
    EXPECT_EQ(seen[0].names, std::vector<std::string>{"raw.bin"});
    EXPECT_EQ(zip.FSpecArgs()->Count(), 0);
    EXPECT_FALSE(zip.Busy);
}

TEST_F(ExtractTest, CancelReachesTheLibrary) {
    // Cancel is set in the event of the second callback, and that same callback must already
    // answer 1; the first, sent before it, answers 0.
    zip.OnProgress = [&](TObject*, ProgressType kind, const String&, long) {
        if (kind == ProgFileBegin) zip.Cancel = true;
    };
    std::vector<int32_t> answers;
    onExec = [&](void* params) {
        answers.push_back(CallBack(params, ActTotalFiles, 0, 1));
        answers.push_back(CallBack(params, ActFileBegin, 0, 10, "raw.bin"));
        return 0;
    };
    Names({"raw.bin"});
    zip.Extract();
    EXPECT_EQ(answers, (std::vector<int32_t>{0, 1}));
    EXPECT_FALSE(zip.Cancel);  // cleared at the end
}

TEST_F(ExtractTest, EveryExceptionThatEscapesTheLibraryIs10501) {
    struct Case {
        const char* what;
        std::function<int32_t(void*)> exec;
        bool overflow = false;
    };
    // The overflow comes twice: the second is only caught when the first
    // left a guard page behind.
    std::vector<Case> cases = {
        {"access violation", [](void*) { return DoubleFault; }},
        {"access violation after a callback",
         [](void* p) {
             CallBack(p, ActTotalFiles, 0, 1);
             return DoubleFault;
         }},
        {"software exception", [](void*) { return DoubleRaise; }},
        {"stack overflow", [](void*) { return DoubleOverflow; }, true},
        {"stack overflow again", [](void*) { return DoubleOverflow; }, true},
    };
    struct Mode {
        bool loadFirst, oldSystem;
    };
    // The owner-loaded mode shows that a fault does not change who unloads the library: afterwards
    // it is loaded exactly when it was loaded before the call.
    for (Mode m : {Mode{false, false}, Mode{true, false}, Mode{false, true}}) {
        PretendOldWindows(m.oldSystem);
        for (const Case& c : cases) {
            // Without vectored handlers only the frame handler is left, and
            // Wine leaves it no stack to run in after an overflow (Windows does).
            if (m.oldSystem && c.overflow) continue;
            bool loadFirst = m.loadFirst;
            SCOPED_TRACE(std::string(c.what) + (loadFirst ? ", loaded by the owner" : "") +
                         (m.oldSystem ? ", as on a system without vectored handlers" : ""));
            if (loadFirst) zip.Load_Unz_Dll();
            onExec = c.exec;
            std::vector<Report> messages;
            // The vector lives for one round only, so the recorder is attached anew each time.
            RecordMessages(zip, messages);
            Names({"raw.bin", "last.txt"});
            zip.Extract();
            EXPECT_EQ(zip.ErrCode(), 10501);
            EXPECT_EQ(zip.Message(), "Fatal Error in UnzDLL.DLL: abort exception");
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_TRUE(messages[0].text == "Fatal Error in UnzDLL.DLL: abort exception");
            EXPECT_EQ(zip.SuccessCount(), 0);
            EXPECT_FALSE(zip.Busy);
            EXPECT_EQ(zip.UnzParams, nullptr);
            EXPECT_EQ(zip.FSpecArgs()->Count(), 0);
            EXPECT_EQ(DoubleLoaded(), loadFirst);
            zip.Unload_Unz_Dll();

            // The program goes on normally: the next extraction works.
            onExec = nullptr;
            seen.clear();
            Names({"raw.bin"});
            zip.Extract();
            EXPECT_EQ(zip.ErrCode(), 0);
            EXPECT_EQ(zip.SuccessCount(), 1);
        }
    }
    PretendOldWindows(false);
}

TEST_F(ExtractTest, ExceptionsTheLibraryHandlesStayItsOwn) {
    // IsBadReadPtr catches the fault of its own probe.
    onExec = [](void* params) {
        // The probe raises a real access violation and handles it itself. Vectored handlers see an
        // exception before any frame handler does, so the component must not treat its mere
        // appearance as a failure.
        bool unreadable = IsBadReadPtr(reinterpret_cast<void*>(0x10), 4);
        CallBack(params, ActMessage, 0, 0, unreadable ? "probed" : "readable");
        // Differs from the one name passed, so SuccessCount shows that the library's own answer
        // came through.
        return 7;
    };
    std::vector<Report> messages;
    RecordMessages(zip, messages);
    Names({"raw.bin"});
    zip.Extract();
    EXPECT_EQ(zip.SuccessCount(), 7);
    EXPECT_EQ(zip.ErrCode(), 0);
    EXPECT_EQ(messages, (std::vector<Report>{{0, "probed", 0}}));
}

// The alloca pattern: a probe far below the stack, under the library's own
// frame handler, which handles the overflow. Its result is its own.
TEST_F(ExtractTest, AStackProbeTheLibraryHandlesStaysItsOwn) {
    onExec = [](void*) { return DoubleProbe; };
    std::vector<Report> messages;
    RecordMessages(zip, messages);
    // Repeated because an overflow uses up the stack's guard page; the second round succeeds only
    // if it was restored.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Names({"raw.bin"});
        zip.Extract();
        EXPECT_EQ(zip.SuccessCount(), 7);
        EXPECT_EQ(zip.ErrCode(), 0);
        EXPECT_TRUE(messages.empty());
    }
}

// Whatever escapes an event handler, C++ exception or structured one, stops
// in the callback: the library gets the answer 1 and returns in its own way.
TEST_F(ExtractTest, HandlerExceptionStopsTheLibrary) {
    struct Case {
        const char* what;
        std::function<void()> fail;
    };
    const std::vector<Case> cases = {
        {"C++ exception", [] { throw std::runtime_error("handler failed"); }},
        {"null write", [] { faults::WriteThroughNull(); }},
        {"software exception", [] { RaiseException(0xE0000004, 0, 0, nullptr); }},
        {"stack overflow", [] { faults::OverflowTheStack(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int events = 0;
        // Fails on whatever event comes first, so the first callback already answers 1. The second
        // one answers 1 without raising an event, which leaves the count at 1.
        zip.OnProgress = [&](TObject*, ProgressType, const String&, long) {
            ++events;
            c.fail();
        };
        std::vector<int32_t> answers;
        onExec = [&](void* params) {
            answers.push_back(CallBack(params, ActTotalFiles, 0, 1));
            answers.push_back(CallBack(params, ActFileBegin, 0, 1, "raw.bin"));
            // The library claims one file, yet SuccessCount must be 0: a failed handler outweighs
            // the library's result.
            return 1;
        };
        Names({"raw.bin"});
        zip.Extract();
        EXPECT_EQ(answers, (std::vector<int32_t>{1, 1}));
        EXPECT_EQ(events, 1);  // no more events once it failed
        EXPECT_EQ(zip.ErrCode(), 10501);
        EXPECT_EQ(zip.SuccessCount(), 0);
        EXPECT_FALSE(zip.Busy);
    }
}

TEST_F(ExtractTest, UnattendedEncryptedWithoutPassword) {
    // Encryption is chosen, no password is set and nobody can be asked. Extract then fills in a
    // password of its own and goes on, with a warning.
    zip.AddOptions = AddOpts{AddEncrypt};
    std::vector<Report> messages;
    RecordMessages(zip, messages);
    Names({"raw.bin"});
    zip.Extract();
    std::string filler = zip.Password;
    EXPECT_EQ(filler.size(), 79u);
    // Finds no character that differs from the first, so the filler is one character repeated 79
    // times. The next two checks limit it to printable ones, 33 to 126.
    EXPECT_EQ(filler.find_first_not_of(filler[0]), std::string::npos);
    EXPECT_GT(static_cast<unsigned char>(filler[0]), 32);
    EXPECT_LT(static_cast<unsigned char>(filler[0]), 127);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].password, filler);
    EXPECT_EQ(zip.ErrCode(), 10502);
    EXPECT_EQ(messages,
              (std::vector<Report>{{0, "Warning - Unattended Extract: possible not all files extracted", 10502}}));

    // A given password is kept.
    zip.Password = "given";
    // No names are added: the call still reaches the library, which is enough to see the password
    // passed.
    zip.Extract();
    EXPECT_EQ(zip.Password, "given");
    EXPECT_EQ(seen[1].password, "given");
}

// A numbered set listed as its last volume.
struct SpannedArchive {
    SpannedArchive() {
        zipwrite::SpanOptions o;
        o.volumeSize = 3000;
        volumes = zipwrite::buildSpanned(fx::ThreeFiles(), o);
        zipwrite::saveNumbered(volumes, dir / "set000.zip", false);
        // The volumes count from 1 in the file names, so their number is also the number of the
        // last one.
        last = zipwrite::volumeFileName(dir / "set000.zip", static_cast<unsigned>(volumes.size()));
    }
    ts::TempDir dir{"span"};
    std::vector<zipwrite::Bytes> volumes;
    std::string last;
};

std::string SystemTemp() {
    char buf[MAX_PATH];
    // The path returned ends in a backslash, which is why the test below adds one to its own
    // folder before comparing.
    GetTempPathA(sizeof buf, buf);
    return buf;
}

TEST_F(ExtractTest, SpannedArchiveIsJoinedForTheCallOnly) {
    SpannedArchive set;
    ts::TempDir work("work");
    struct Case {
        std::string tempDir, folder;
    };
    // An empty TempDir means the system's temporary folder; otherwise the joined copy goes into
    // the folder given.
    for (const Case& c : {Case{"", SystemTemp()}, Case{work.Path(), work.Path() + "\\"}}) {
        SCOPED_TRACE(c.tempDir);
        seen.clear();
        zip.TempDir = c.tempDir;
        zip.SetFileName(set.last);
        // Disks are numbered from 0, so 2 stands for three volumes.
        ASSERT_EQ(zip.LastDiskNr, 2);
        Names({"raw.bin"});
        zip.Extract();
        ASSERT_EQ(seen.size(), 1u);
        const std::string& joined = seen[0].archive;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // the prefix.
        EXPECT_EQ(joined.rfind(c.folder + "zip", 0), 0u) << joined;
        EXPECT_EQ(joined.substr(joined.size() - 4), ".zip");
        EXPECT_TRUE(seen[0].archiveExisted);
        // Compared with the bytes read during the call, since the joined file itself is gone by
        // now.
        EXPECT_EQ(seen[0].archiveBytes, fx::JoinedBytes(fx::ThreeFiles(), set.volumes));
        EXPECT_FALSE(ts::FileExists(joined));
        EXPECT_FALSE(DoubleLoaded());
    }

    // Joining fails: nothing called, the library unloaded, the names kept.
    seen.clear();
    zip.TempDir = work / "missing";
    Names({"raw.bin"});
    zip.Extract();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(zip.ErrCode(), 11027);
    EXPECT_FALSE(DoubleLoaded());
    EXPECT_EQ(zip.FSpecArgs()->Count(), 1);
    EXPECT_FALSE(zip.Busy);
}

TEST_F(ExtractTest, FaultWhileUsingAJoinedArchiveLeavesNoCopy) {
    SpannedArchive set;
    ts::TempDir work("work");
    zip.TempDir = work.Path();
    zip.SetFileName(set.last);
    onExec = [](void*) { return DoubleFault; };
    Names({"raw.bin"});
    zip.Extract();
    EXPECT_EQ(zip.ErrCode(), 10501);
    // The pattern matches the prefix of the joined copies, so an empty result means the copy was
    // removed despite the fault.
    EXPECT_TRUE(fx::FilesLike(work.Path(), "zip*").empty());
}

// Joined anew for every call, with the library loaded by the call or kept
// loaded by its owner: no joined copy outlives its call.
TEST(ExtractReal, SpannedSetThroughOurLibrary) {
    SpannedArchive set;
    char start[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, start);
    for (bool preloaded : {false, true}) {
        SCOPED_TRACE(preloaded ? "kept loaded by the owner" : "loaded for each call");
        ts::TempDir target("target"), work("work");
        TestZip zip;
        zip.Unattended = true;
        zip.TempDir = work.Path();
        zip.SetDLLDirectory(ts::ThisExeDir() + "\\real");
        if (preloaded) zip.Load_Unz_Dll();
        zip.SetFileName(set.last);
        zip.ExtrBaseDir = target.Path();
        // One Extract for each entry, so the set is joined several times and the work folder is
        // checked after each call.
        for (const auto& e : zip.ZipContents()) {
            zip.FSpecArgs()->Add(e->FileName);
            zip.Extract();
            EXPECT_EQ(zip.SuccessCount(), 1) << e->FileName << ": " << zip.Message();
            EXPECT_EQ(fx::FilesLike(work.Path(), "zip*"), std::vector<std::string>{});
            // The entry point is set between calls only if the owner loaded the library.
            EXPECT_EQ(zip.UnzDllExecEntry() != nullptr, preloaded);
        }
        zipwrite::Archive a = fx::ThreeFiles();
        // The entry is stored under docs, but without ExtrDirNames its folder is dropped and the
        // file lands directly in target.
        EXPECT_EQ(ts::ReadFile(target / "readme.txt"), fx::Str(a.entries[0].data));
        EXPECT_EQ(ts::ReadFile(target / "raw.bin"), fx::Str(a.entries[1].data));
        EXPECT_EQ(ts::ReadFile(target / "last.txt"), fx::Str(a.entries[2].data));
        // Extract left target current; the directory is changed back before target is destroyed at
        // the end of the round.
        SetCurrentDirectoryA(start);
        zip.Unload_Unz_Dll();
    }
}

namespace {

bool OpenedAlone(const std::string& path) {
    // A share mode of 0 makes the open fail while any other handle to the file exists, so success
    // proves that none was left open. A missing file gives false too.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

}  // namespace

// An OnProgress handler that fails at the second 1 MiB report of an 8 MiB
// entry, in every way a handler can: the failure stops in the callback, the
// library ends the entry in its own way (no file, no temporary, an existing
// file intact, nothing left open), 10501 is reported, and the next Extract
// of the entry writes it.
TEST(ExtractReal, AFailingEventHandlerLeavesNoTrace) {
    ts::TempDir dir("fault");
    // Stored without compression, 8 << 20 = 8388608 bytes, long enough for several progress
    // reports, so the failure falls in the middle of writing.
    const std::string body = fx::Text(8 << 20, 'f');
    zipwrite::Archive a;
    a.entries.push_back(zipwrite::file("big.scr", body, zipwrite::kStored));
    const std::string archive = dir / "big.zip";
    zipwrite::save(archive, zipwrite::build(a));
    char start[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, start);
    struct Case {
        const char* what;
        std::function<void()> fail;
        bool overflow;
    };
    const std::vector<Case> cases = {
        {"null write", faults::WriteThroughNull, false},
        {"software exception", [] { RaiseException(0xE0000003, 0, 0, nullptr); }, false},
        {"C++ exception", [] { throw std::runtime_error("handler"); }, false},
        {"stack overflow", [] { faults::OverflowTheStack(); }, true},
        {"stack overflow again", [] { faults::OverflowTheStack(); }, true},
    };
    for (bool oldSystem : {false, true}) {
        PretendOldWindows(oldSystem);
        for (const Case& c : cases) {
            // Without vectored handlers Wine leaves no stack to run a frame handler in.
            if (oldSystem && c.overflow) continue;
            for (bool existing : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + (existing ? ", existing file" : ", new file") +
                             (oldSystem ? ", as on a system without vectored handlers" : ""));
                ts::TempDir target("target");
                if (existing) ts::WriteFile(target / "big.scr", "old");
                TestZip zip;
                zip.Unattended = true;
                zip.SetDLLDirectory(ts::ThisExeDir() + "\\real");
                zip.SetFileName(archive);
                zip.ExtrBaseDir = target.Path();
                zip.ExtrOptions = ExtrOpts{ExtrOverWrite};
                int advances = 0;
                zip.OnProgress = [&](TObject*, ProgressType kind, const String&, long) {
                    // Counts only the advance events and fails at exactly the second; the events
                    // before it pass untouched.
                    if (kind == ProgAdvance && ++advances == 2) c.fail();
                };
                zip.FSpecArgs()->Add("big.scr");
                zip.Extract();
                EXPECT_EQ(zip.ErrCode(), 10501);
                EXPECT_EQ(zip.SuccessCount(), 0);
                EXPECT_FALSE(zip.Busy);
                std::vector<std::string> left;
                // The pattern also yields the directory's own entries . and .., which are left
                // out.
                for (const std::string& n : fx::FilesLike(target.Path(), "*"))
                    if (n != "." && n != "..") left.push_back(n);
                EXPECT_EQ(left, existing ? std::vector<std::string>{"big.scr"} : std::vector<std::string>{});
                if (existing) {
                    EXPECT_EQ(ts::ReadFile(target / "big.scr"), "old");
                    EXPECT_TRUE(OpenedAlone(target / "big.scr"));
                }
                EXPECT_TRUE(OpenedAlone(archive));

                // The same component is used again without the handler, to show that the failed
                // call left nothing behind that hinders the next one.
                zip.OnProgress = nullptr;
                zip.FSpecArgs()->Add("big.scr");
                zip.Extract();
                EXPECT_EQ(zip.SuccessCount(), 1) << zip.Message();
                EXPECT_EQ(ts::ReadFile(target / "big.scr"), body);
                SetCurrentDirectoryA(start);
            }
        }
    }
    PretendOldWindows(false);
}

TEST(Password, UnattendedGivesNoBox) {
    TestZip zip;
    zip.Unattended = true;
    // A value that must survive: being unable to ask is reported as an error and does not clear
    // the password already set.
    zip.Password = "old";
    zip.GetExtrPassword();
    EXPECT_EQ(zip.ErrCode(), 10151);
    EXPECT_EQ(zip.Message(), "Error - no extract password given");
    EXPECT_EQ(zip.Password, "old");
}

// Answers the input box from a second thread like a person: types, then
// presses a button. Records the prompt and whether typing was masked.
struct InputAnswer {
    // typed and button are set before the thread starts; the rest is written by the thread and
    // read only after it was joined.
    std::string typed, button;
    std::string prompt;
    bool masked = false;
    bool found = false;
};

void AnswerInputBox(InputAnswer& a) {
    // Waits up to five seconds for a dialog of this process, because the box opens only after the
    // thread has started. Without one, found stays false and the test fails on it.
    HWND box = ts::WaitForTopLevel(GetCurrentProcessId(), "#32770", "Password", 5000);
    if (!box) return;
    a.found = true;
    HWND button = nullptr;
    for (HWND child : ts::Children(box)) {
        std::string cls = ts::ClassName(child);
        if (cls == "Static") a.prompt = ts::WindowText(child);
        // Only remembered here and pressed after the loop, so the text is in place whatever the
        // order of the children.
        if (cls == "Button" && ts::WindowText(child) == a.button) button = child;
        if (cls == "Edit") {
            a.masked = (GetWindowLongA(child, GWL_STYLE) & ES_PASSWORD) != 0;
            // SendMessage returns only when the edit field has taken the text. Text set this way
            // is not cut by an input limit of the field, so even 81 characters reach the box.
            SendMessageA(child, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(a.typed.c_str()));
        }
    }
    // What a click on the button sends (a cross-thread BM_CLICK takes seconds under Wine).
    if (button)
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

TEST(Password, InputBox) {
    struct Case {
        int kind;  // -1: GetExtrPassword
        std::string typed, button;
        std::string prompt, result;
    };
    // The limit is 80 characters: 80 are accepted, 81 give an empty result just as Cancel does. In
    // both cases the old password is replaced by the empty one.
    std::vector<Case> cases = {
        {-1, "s3cret", "OK", "Enter Password", "s3cret"},
        {-1, "s3cret", "Cancel", "Enter Password", ""},
        {-1, std::string(81, 'p'), "OK", "Enter Password", ""},
        {-1, std::string(80, 'p'), "OK", "Enter Password", std::string(80, 'p')},
        {0, "x", "OK", "Confirm Password", "x"},
        {2, "y", "OK", "Enter Password for New Archive", "y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt + " " + c.button + " " + std::to_string(c.typed.size()));
        TestZip zip;
        zip.Password = "old";
        InputAnswer answer;
        answer.typed = c.typed;
        answer.button = c.button;
        // Must be started first, since the call on the next line blocks until the box is closed.
        ts::Thread person([&answer] { AnswerInputBox(answer); });
        // GetExtrPassword leaves its result in Password, so the comma expression calls it and then
        // reads that member; GetPassword returns the text directly.
        String result = c.kind < 0 ? (zip.GetExtrPassword(), zip.Password) : zip.GetPassword(c.kind);
        person.Join();
        EXPECT_TRUE(answer.found);
        EXPECT_TRUE(answer.masked);
        EXPECT_EQ(answer.prompt, c.prompt);
        EXPECT_EQ(result, c.result);
    }
}

}  // namespace
