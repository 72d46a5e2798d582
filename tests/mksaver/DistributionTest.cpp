// A distribution made by mksaver, read back the way the setup program reads it: the
// zip component lists each archive (joining a spanned _data.dat) and our UNZDLL.DLL
// extracts the entries one by one.
#include "tools/mksaver/Options.h"
#include "tools/mksaver/Package.h"
#include "tests/support/TestSupport.h"
#include "archive/ZipBuilder.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Packs one set of input files twice, as plain archives and with a 16 KiB volume size, then
// extracts the result through TZipBuilder. makeDistribution and writeDistribution produce the
// folder, install() unpacks one archive and returns a map from name to content, and the test
// compares that map with the inputs. The same zip object serves the three archives of a case, so
// install() sets file name and target anew. Parent folders come before subfolders because
// CreateDirectoryA makes just one level.
std::string noise(size_t n, unsigned seed) {
    std::string s = "MZ";
    std::uint32_t x = seed;
    while (s.size() < n) {
        x = x * 1103515245u + 12345u;
        // The letter comes from the upper bits because the low bits of such a generator repeat in
        // short cycles. Seed 1 gives x = 1103527590, x >> 16 = 16838 and 16838 % 26 = 16, so the
        // text starts "MZq".
        s += static_cast<char>('a' + (x >> 16) % 26);
    }
    return s;
}

// Lists `archive` and extracts every entry into `target`, one Extract per entry.
std::map<std::string, std::string> install(TZipBuilder& zip, const std::string& archive, const std::string& target) {
    CreateDirectoryA(target.c_str(), nullptr);
    zip.SetFileName(archive);
    zip.ExtrBaseDir = target;
    std::map<std::string, std::string> got;
    for (int e = 0; e < zip.Count(); ++e) {
        const std::string name = zip.ZipContents()[e]->FileName;
        zip.FSpecArgs()->Add(name);
        zip.Extract();
        EXPECT_EQ(zip.SuccessCount(), 1) << archive << ": " << name << ": " << zip.Message();
        got[name] = ts::FileExists(target + "\\" + name) ? ts::ReadFile(target + "\\" + name) : "(missing)";
    }
    return got;
}

TEST(Distribution, InstallsThroughTheComponentAndOurLibrary) {
    ts::TempDir in("in");
    const std::string launcher = noise(40000, 1), program = noise(70000, 2);
    ts::WriteFile(in / "launcher.exe", launcher);
    ts::WriteFile(in / "prog.exe", program);
    ts::WriteFile(in / "setup.exe", "MZ setup");
    ts::WriteFile(in / "UNZDLL.DLL", "MZ dll");
    ts::WriteFile(in / "preview.bmp", "BM preview");
    ts::MakeDir(in / "fonts");
    ts::MakeDir(in / "fonts\\sub");
    ts::WriteFile(in / "fonts\\a.fon", "font a");
    ts::WriteFile(in / "fonts\\sub\\s.txt", "sub s");

    struct Case {
        const char* what;
        mksaver::Split split;
        std::uint64_t size;
    };
    const Case cases[] = {
        {"one archive", mksaver::Split::None, 0},
        {"numbered volumes", mksaver::Split::Numbered, 16 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ts::TempDir out("out"), target("win");
        mksaver::Options o;
        o.name = "Big";
        o.program = in / "prog.exe";
        o.bitmap = in / "preview.bmp";
        o.launcher = in / "launcher.exe";
        o.setup = in / "setup.exe";
        o.unzdll = in / "UNZDLL.DLL";
        o.dirs.push_back({"fonts", in / "fonts"});
        o.split = c.split;
        o.volumeSize = c.size;
        o.out = out / "dist";
        mksaver::writeDistribution(mksaver::makeDistribution(o), o.out, false);
        const std::string dist = o.out + "\\";
        if (c.split == mksaver::Split::Numbered) {
            // Random letters carry about 4.7 bits each, so 110000 bytes cannot shrink below
            // roughly 64000. That is more than three volumes of 16384 bytes, so a fourth must
            // exist.
            ASSERT_TRUE(ts::FileExists(dist + "_d004.dat"));
        }

        TZipBuilder zip(nullptr);
        zip.Unattended = true;
        zip.SetDLLDirectory(ts::ThisExeDir() + "\\real");
        using M = std::map<std::string, std::string>;
        EXPECT_EQ(install(zip, dist + "_data.dat", target.Path()),
                  (M{{"Big.scr", launcher}, {"Big.exe", program}, {"Big.bmp", "BM preview"}}));
        EXPECT_EQ(install(zip, dist + "_fonts.dat", target / "fonts"), (M{{"a.fon", "font a"}}));
        EXPECT_EQ(install(zip, dist + "_fonts\\sub.dat", target / "fonts\\sub"), (M{{"s.txt", "sub s"}}));
        zip.Unload_Unz_Dll();
        // Windows refuses to remove a folder that is a process's current directory, so the test
        // steps out before out and target go out of scope.
        SetCurrentDirectoryA(ts::ThisExeDir().c_str());
    }
}

}  // namespace
