// Finding, loading and unloading UNZDLL.DLL, and the messages on the way.
#include <gtest/gtest.h>

#include "tests/archive/Fixtures.h"
#include "base/LateCalls.h"
#include "tests/archive/TestZip.h"

namespace {

class BindZip : public TestZip {
public:
    using TZipBuilder::UnzDllExecEntry;
    using TZipBuilder::UnzDllLoaded;
};

const std::string kReal = ts::WindowsPath(REAL_DIR);
const std::string kNoExec = ts::WindowsPath(NOEXEC_DIR);
const std::string kNoVersion = ts::WindowsPath(NOVERSION_DIR);

// The file the process has loaded as UNZDLL.DLL, or "".
std::string loadedFolder() {
    HMODULE m = GetModuleHandleA("UNZDLL.DLL");
    if (!m) return "";
    char path[MAX_PATH];
    std::string p(path, GetModuleFileNameA(m, path, sizeof path));
    return p.substr(0, p.rfind('\\'));
}

bool sameFolder(const std::string& a, const std::string& b) {
    return lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

// The ids reported, as ErrCode showed them to each OnMessage handler.
std::vector<int> codes(const std::vector<Report>& reports) {
    std::vector<int> c;
    for (const Report& r : reports) c.push_back(r.errCodeSeen);
    return c;
}

// Each test starts with nothing loaded, a PATH of its choice and the
// program's own folder free of a library, and leaves it so.
class Binding : public ::testing::Test {
protected:
    void SetUp() override {
        char buf[32768];
        DWORD n = GetEnvironmentVariableA("PATH", buf, sizeof buf);
        path_.assign(buf, n < sizeof buf ? n : 0);
        GetCurrentDirectoryA(MAX_PATH, cwd_);
        besideExe_ = ts::ThisExeDir() + "\\UNZDLL.DLL";
        DeleteFileA(besideExe_.c_str());
        zip.Unattended = true;
        RecordMessages(zip, reports);
    }
    void TearDown() override {
        zip.Unload_Unz_Dll();
        EXPECT_EQ(GetModuleHandleA("UNZDLL.DLL"), nullptr) << "a load was not undone";
        SetEnvironmentVariableA("PATH", path_.c_str());
        SetCurrentDirectoryA(cwd_);
        DeleteFileA(besideExe_.c_str());
    }
    // The system search finds the library in `folder` through PATH.
    void searchPathHolds(const std::string& folder) { SetEnvironmentVariableA("PATH", (folder + ";" + path_).c_str()); }

    BindZip zip;
    std::vector<Report> reports;
    std::string path_;
    char cwd_[MAX_PATH];
    std::string besideExe_;
};

TEST_F(Binding, LoadsFromDLLDirectoryWhenTheFileIsThereElseBySearch) {
    ts::TempDir empty("nolib");
    struct Case {
        const char* what;
        std::string dllDirectory;
        std::string onPath;
        std::string loadedFrom;
        std::vector<int> codes;
        int version;
    } cases[] = {
        {"DLLDirectory with the library", kReal, kNoExec, kReal, {}, 160},
        {"DLLDirectory with a trailing backslash", kNoExec + "\\", kReal, kNoExec, {10702}, 901},
        {"DLLDirectory without the library", empty.Path(), kReal, kReal, {}, 160},
        {"no DLLDirectory", "", kNoVersion, kNoVersion, {10703}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        searchPathHolds(c.onPath);
        zip.SetDLLDirectory(c.dllDirectory);
        zip.Load_Unz_Dll();
        EXPECT_TRUE(zip.UnzDllLoaded());
        EXPECT_TRUE(sameFolder(loadedFolder(), c.loadedFrom)) << loadedFolder();
        EXPECT_EQ(codes(reports), c.codes);
        for (const Report& r : reports) EXPECT_EQ(r.text.find(empty.Path()), std::string::npos);
        EXPECT_EQ(zip.GetUnzVers(), c.version);
        EXPECT_TRUE(zip.UnzDllLoaded());  // GetUnzVers leaves a loaded library loaded
        zip.Unload_Unz_Dll();
        EXPECT_FALSE(zip.UnzDllLoaded());
    }
}

TEST_F(Binding, ReportsMissingEntryPointsInOrderAndKeepsTheLibrary) {
    struct Case {
        std::string dir;
        bool trace;
        std::vector<int> codes;
        std::vector<std::string> texts;
        bool execFound;
    } cases[] = {
        {kNoExec, false, {10702}, {"UnzDllExec function not found in UNZDLL.DLL!"}, false},
        {kNoVersion, false, {10703}, {"GetUnzDllVersion function not found in UNZDLL.DLL!"}, true},
        {kNoExec, true, {10701, 10702}, {"UNZDLL Loaded!", "UnzDllExec function not found in UNZDLL.DLL!"}, false},
        {kReal, true, {10701}, {"UNZDLL Loaded!"}, true},
        {kReal, false, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir + (c.trace ? " traced" : ""));
        reports.clear();
        zip.Trace = c.trace;
        zip.SetDLLDirectory(c.dir);
        zip.Load_Unz_Dll();
        EXPECT_TRUE(zip.UnzDllLoaded());
        EXPECT_EQ(codes(reports), c.codes);
        std::vector<std::string> texts;
        for (const Report& r : reports) texts.push_back(r.text);
        EXPECT_EQ(texts, c.texts);
        if (!c.codes.empty()) {
            EXPECT_EQ(zip.ErrCode(), c.codes.back());
        }
        EXPECT_EQ(zip.UnzDllExecEntry() != nullptr, c.execFound);
        zip.Unload_Unz_Dll();
        EXPECT_EQ(zip.UnzDllExecEntry(), nullptr);  // nothing to call once unloaded
    }
}

TEST_F(Binding, NoLibraryAnywhereReports10704AndRestoresTheErrorMode) {
    const UINT before = SEM_NOOPENFILEERRORBOX;
    const UINT old = SetErrorMode(before);
    zip.Load_Unz_Dll();
    EXPECT_FALSE(zip.UnzDllLoaded());
    EXPECT_EQ(codes(reports), std::vector<int>{10704});
    EXPECT_EQ(zip.Message(), "UNZDLL.DLL not found!");
    EXPECT_EQ(GetErrorMode(), before);
    reports.clear();
    EXPECT_EQ(zip.GetUnzVers(), 0);
    EXPECT_EQ(codes(reports), std::vector<int>{10704});
    EXPECT_EQ(GetErrorMode(), before);
    SetErrorMode(old);
}

TEST_F(Binding, LoadsUnderTheQuietErrorModeAndRestoresItAfterASuccess) {
    const UINT old = SetErrorMode(0);
    zip.SetDLLDirectory(kNoExec);
    zip.Load_Unz_Dll();
    ASSERT_TRUE(zip.UnzDllLoaded());
    auto atLoad = reinterpret_cast<uint32_t(__stdcall*)()>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("UNZDLL.DLL"), "ErrorModeAtLoad")));
    ASSERT_NE(atLoad, nullptr);
    EXPECT_EQ(atLoad(), static_cast<uint32_t>(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX));
    EXPECT_EQ(GetErrorMode(), 0u);
    SetErrorMode(old);
}

// Safe form: a library planted in the current folder is never picked up,
// while the program's own folder still is; also where the system cannot take
// the current folder out of the search (no SetDllDirectoryA): there the
// program's copy is loaded by full path.
TEST_F(Binding, SearchesTheProgramFolderButNotTheCurrentFolder) {
    for (bool oldSystem : {false, true}) {
        SCOPED_TRACE(oldSystem ? "without SetDllDirectoryA" : "with SetDllDirectoryA");
        PretendOldWindows(oldSystem);
        reports.clear();
        DeleteFileA(besideExe_.c_str());
        SetCurrentDirectoryA(kNoExec.c_str());
        zip.Load_Unz_Dll();
        EXPECT_FALSE(zip.UnzDllLoaded());
        EXPECT_EQ(codes(reports), std::vector<int>{10704});

        reports.clear();
        ASSERT_TRUE(CopyFileA((kReal + "\\UNZDLL.DLL").c_str(), besideExe_.c_str(), FALSE));
        zip.Load_Unz_Dll();
        EXPECT_TRUE(zip.UnzDllLoaded());
        EXPECT_TRUE(sameFolder(loadedFolder(), ts::ThisExeDir())) << loadedFolder();
        EXPECT_TRUE(reports.empty());
        zip.Unload_Unz_Dll();

        // DLLDirectory still wins.
        zip.SetDLLDirectory(kNoVersion);
        zip.Load_Unz_Dll();
        EXPECT_TRUE(sameFolder(loadedFolder(), kNoVersion)) << loadedFolder();
        zip.Unload_Unz_Dll();
        zip.SetDLLDirectory("");
    }
    // Without SetDllDirectoryA the system search is not used at all: a copy
    // found only through PATH is not loaded.
    DeleteFileA(besideExe_.c_str());
    searchPathHolds(kReal);
    reports.clear();
    zip.Load_Unz_Dll();
    EXPECT_FALSE(zip.UnzDllLoaded());
    EXPECT_EQ(codes(reports), std::vector<int>{10704});
    PretendOldWindows(false);
}

TEST_F(Binding, GetUnzVersLoadsForTheQueryAndUnloadsAgain) {
    searchPathHolds(kReal);
    EXPECT_EQ(zip.GetUnzVers(), 160);
    EXPECT_FALSE(zip.UnzDllLoaded());
    EXPECT_EQ(GetModuleHandleA("UNZDLL.DLL"), nullptr);
    EXPECT_TRUE(reports.empty());
    zip.Unload_Unz_Dll();  // nothing loaded: nothing happens
    zip.Unload_Unz_Dll();
    EXPECT_FALSE(zip.UnzDllLoaded());
}

TEST_F(Binding, AnOnMessageExceptionStaysInsideTheLoad) {
    const UINT old = SetErrorMode(0);
    zip.OnMessage = [](TObject*, int, const String&) { throw Exception("from a handler"); };
    zip.SetDLLDirectory(kNoExec);
    EXPECT_NO_THROW(zip.Load_Unz_Dll());
    EXPECT_TRUE(zip.UnzDllLoaded());
    EXPECT_EQ(GetErrorMode(), 0u);
    SetErrorMode(old);
}

TEST_F(Binding, UnattendedSuppressesTheBoxesButNotTheEvents) {
    for (bool unattended : {false, true}) {
        SCOPED_TRACE(unattended ? "unattended" : "attended");
        reports.clear();
        zip.Unattended = unattended;
        zip.Trace = true;
        zip.SetDLLDirectory(kNoExec);
        std::vector<std::string> boxes;
        {
            BoxWatcher watcher;
            zip.Load_Unz_Dll();
            zip.Unload_Unz_Dll();
            zip.SetDLLDirectory("");
            zip.Load_Unz_Dll();
            boxes = watcher.Texts();
        }
        EXPECT_EQ(codes(reports), (std::vector<int>{10701, 10702, 10704}));
        if (unattended) {
            EXPECT_TRUE(boxes.empty());
        } else {
            EXPECT_EQ(boxes, (std::vector<std::string>{"UNZDLL Loaded!", "UnzDllExec function not found in UNZDLL.DLL!",
                                                       "UNZDLL.DLL not found!"}));
        }
    }
}

}  // namespace

namespace {

// A report that raises while a new library is bound must neither leave the
// addresses of a library already unloaded behind nor a loaded library
// without its own, and the reports after it are still made.
TEST_F(Binding, ARaisingReportLeavesTheNewLibraryUsable) {
    zip.SetDLLDirectory(kReal);
    zip.Load_Unz_Dll();
    ASSERT_NE(zip.UnzDllExecEntry(), nullptr);
    zip.Unload_Unz_Dll();

    zip.Trace = true;
    std::vector<int> seen;
    zip.OnMessage = [this, &seen](TObject*, int, const String&) {
        seen.push_back(zip.ErrCode());
        throw Exception("from a handler");
    };
    zip.SetDLLDirectory(kNoVersion);
    zip.Load_Unz_Dll();
    ASSERT_TRUE(zip.UnzDllLoaded());
    EXPECT_NE(zip.UnzDllExecEntry(), nullptr);
    EXPECT_EQ(seen, (std::vector<int>{10701, 10703}));
    EXPECT_EQ(zip.ErrCode(), 10703);
    EXPECT_EQ(zip.GetUnzVers(), 0);  // the old version entry would run freed code
    zip.Unload_Unz_Dll();

    // Raising at "UNZDLL Loaded!", then a good library: it extracts.
    seen.clear();
    zip.SetDLLDirectory(kReal);
    zip.Load_Unz_Dll();
    EXPECT_EQ(seen, std::vector<int>{10701});
    ts::TempDir dir("raised");
    std::string archive = dir / "one.zip";
    zipwrite::save(archive, zipwrite::build(fx::Plain(1)));
    zip.OnMessage = nullptr;
    zip.Trace = false;
    zip.SetFileName(archive);
    zip.ExtrBaseDir = dir.Path();
    zip.FSpecArgs()->Add("a.txt");
    zip.Extract();
    EXPECT_EQ(zip.SuccessCount(), 1) << zip.Message();
    EXPECT_EQ(zip.ErrCode(), 0);
    EXPECT_EQ(ts::ReadFile(dir / "a.txt"), "content of a");
    zip.Unload_Unz_Dll();
    SetCurrentDirectoryA(cwd_);
}

}  // namespace
