// mksaver's one-file program, signing command and SOURCE_DATE_EPOCH, run natively
// on small inputs (a minimal program image stands in for the one-file program).
#include "tests/onefile/FakeProgram.h"
#include "tests/zipwrite/HostTools.h"
#include "tests/zipwrite/RefJoin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using hosttools::exitCode;
using hosttools::Output;
using hosttools::readFile;
using hosttools::shellQuote;
using hosttools::TempDir;
using hosttools::writeFile;
using zipwrite::Bytes;

namespace {

// Copies by iterator range, so zero bytes inside the buffer survive and the string is as long as
// the buffer. writeBytes depends on this when it stores the binary program image.
std::string text(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

void writeBytes(const std::string& path, const Bytes& b) {
    writeFile(path, text(b));
}

// Keys are paths relative to `root` with forward slashes, so two trees in different places compare
// equal when names and contents match. Folders themselves are not recorded, and a missing `root`
// gives an empty map instead of an exception.
std::map<std::string, Bytes> filesBelow(const fs::path& root) {
    std::map<std::string, Bytes> out;
    if (!fs::exists(root)) return out;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out[fs::relative(e.path(), root).generic_string()] = readFile(e.path().string());
    return out;
}

// The DOS time and date of each central header of a plain archive.
std::vector<std::pair<std::uint16_t, std::uint16_t>> entryTimes(const Bytes& b) {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> out;
    // The end record is taken to be the last 22 bytes, which holds only for an archive without a
    // trailing comment. In it, offset 10 has the number of entries and offset 16 the start of the
    // central directory.
    const size_t e = b.size() - 22;
    size_t at = spanjoin::get32(b, e + 16);
    for (std::uint32_t i = 0; i < spanjoin::get16(b, e + 10); ++i) {
        out.push_back({spanjoin::get16(b, at + 12), spanjoin::get16(b, at + 14)});
        // A central header is 46 fixed bytes, then name, extra field and comment, whose lengths
        // stand at 28, 30 and 32. With a name of 8 bytes and nothing else the next header is 54
        // bytes on.
        at += 46 + spanjoin::get16(b, at + 28) + spanjoin::get16(b, at + 30) + spanjoin::get16(b, at + 32);
    }
    return out;
}

class OneFileOptions : public ::testing::Test {
protected:
    // Runs before each test on a new fixture object, so every test begins with its own `tmp`
    // holding just the folder `in`.
    void SetUp() override { makeInputs("in", 0x60000000); }

    // One checkout's worth of inputs; `stamp` is the one-file program's link time.
    void makeInputs(const std::string& dir, std::uint32_t stamp) {
        writeFile(tmp / (dir + "/launcher.exe"), "MZ launcher " + std::string(2000, 'l'));
        writeFile(tmp / (dir + "/setup.exe"), "MZ setup program");
        writeFile(tmp / (dir + "/UNZDLL.DLL"), "MZ unzip library");
        writeFile(tmp / (dir + "/prog.exe"), "MZ companion program");
        writeFile(tmp / (dir + "/conf.exe"), "MZ configurator");
        writeFile(tmp / (dir + "/fonts/a.fon"), "font a");
        writeFile(tmp / (dir + "/fonts/sub/s.txt"), "sub s");
        Bytes stub = onefile::test::fakeProgram();
        // fakeProgram puts the PE header at 0x40, and the link time stands 8 bytes into it, hence
        // 0x48. This replaces the fixed stamp the image comes with.
        onefile::test::put32(stub, 0x48, stamp);
        writeBytes(tmp / (dir + "/onefile.exe"), stub);
    }

    // Runs in `tmp`, so the paths in `args` are relative to it. `env` stands before the program as
    // a shell assignment and holds for this run only. `args` reaches the shell as written, so a
    // name with blanks needs its own quotes. It also comes last: a test can give --one-file-stub
    // again and expect the later one to count.
    Output mk(const std::string& args, const std::string& in = "in", const std::string& env = "") {
        return hosttools::run("cd " + shellQuote(tmp.path().string()) + " && " + env + " " + shellQuote(MKSAVER) +
                              " --launcher " + in + "/launcher.exe --setup " + in + "/setup.exe --unzdll " + in +
                              "/UNZDLL.DLL --one-file-stub " + in + "/onefile.exe " + args);
    }

    // Lists the top level only, sorted because directory iteration has no fixed order. Comparing
    // the whole list also shows any file or folder a run left behind.
    std::vector<std::string> entries() {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(tmp.path())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir tmp;
};

TEST_F(OneFileOptions, OneFileCarriesExactlyTheDistribution) {
    Output r = mk("--name Reef --program in/prog.exe --dir Fonts=in/fonts --out dist --one-file 'Get Reef.exe'");
    ASSERT_EQ(exitCode(r), 0) << r.out;
    const Bytes program = readFile(tmp / "Get Reef.exe");
    const Bytes stub = readFile(tmp / "in/onefile.exe");
    // Compares only the first stub.size() bytes. They can match in full because this run sets no
    // SOURCE_DATE_EPOCH, which would change the time stamp in the header.
    EXPECT_TRUE(std::equal(stub.begin(), stub.end(), program.begin())) << "the program as built comes first";
    const onefile::test::Read carried = onefile::test::readBack(program);
    // readBack stops at the first damage and may return only some of the files, so the comparisons
    // below make sense only after this check.
    ASSERT_EQ(carried.damage, onefile::Damage::None);
    std::map<std::string, Bytes> want = filesBelow(tmp / "dist"), got;
    // The folder's .mksaver is not carried in the one-file program, so it must leave `want` before
    // the two maps are compared.
    want.erase(".mksaver");
    for (const auto& [name, bytes] : carried.files) got[name] = bytes;
    EXPECT_EQ(got, want);
    EXPECT_TRUE(got.count("_Fonts/sub.dat"));
    // The maps above sort by name and lose the order, so the order is checked on the list as it
    // was read.
    EXPECT_EQ(carried.files.front().first, "_data.dat") << "in the order of the folder's list";

    // Alone, without a folder.
    r = mk("--name Reef --program in/prog.exe --dir Fonts=in/fonts --one-file alone.exe");
    ASSERT_EQ(exitCode(r), 0) << r.out;
    // The same inputs give the same bytes whether or not --out is given, and whatever the output
    // is called.
    EXPECT_EQ(readFile(tmp / "alone.exe"), program);
    // `dist` is from the first run; the second must add alone.exe and nothing else. Capitals sort
    // before small letters, so "Get Reef.exe" comes first.
    EXPECT_EQ(entries(), (std::vector<std::string>{"Get Reef.exe", "alone.exe", "dist", "in"}));
}

TEST_F(OneFileOptions, ExistingOneFileIsReplacedOnlyWhenItIsOneWithForce) {
    ASSERT_EQ(exitCode(mk("--name A --program in/prog.exe --one-file get.exe")), 0);
    const Bytes first = readFile(tmp / "get.exe");
    // The name changes from A to B so that a replaced file would differ from `first`. The check
    // after the --force run needs that difference too.
    Output r = mk("--name B --program in/prog.exe --one-file get.exe");
    EXPECT_EQ(exitCode(r), 3) << r.out;
    EXPECT_NE(r.out.find("give --force"), std::string::npos) << r.out;
    EXPECT_EQ(readFile(tmp / "get.exe"), first);
    r = mk("--name B --program in/prog.exe --one-file get.exe --force");
    EXPECT_EQ(exitCode(r), 0) << r.out;
    EXPECT_NE(readFile(tmp / "get.exe"), first);

    // Begins with MZ like a program but carries no files, so even --force must not replace it.
    writeFile(tmp / "other.exe", "MZ somebody's program");
    r = mk("--name B --program in/prog.exe --one-file other.exe --force");
    EXPECT_EQ(exitCode(r), 3) << r.out;
    EXPECT_NE(r.out.find("not a one-file program"), std::string::npos) << r.out;
    EXPECT_EQ(text(readFile(tmp / "other.exe")), "MZ somebody's program");
}

TEST_F(OneFileOptions, BadUseIsRefusedAndLeavesNothing) {
    // Exists and begins with MZ, so the run gets past the test for a missing file and fails on the
    // format. It lies inside `in`, so the top level still lists only that folder.
    writeFile(tmp / "in/notpe.exe", "MZ but no program headers");
    // `message` is a fragment looked for in the output. In the rows below, code 1 goes with wrong
    // options or environment, 2 with an unusable stub or a target inside the --out folder, and 3
    // with a target that cannot be written or a failing sign command.
    struct Case {
        std::string args, env;
        int code;
        std::string message;
    };
    const std::string p = "--name A --program in/prog.exe ";
    // In the last row the {} after `exit 7` is never reached, but without it the command would be
    // refused earlier with "needs {}".
    const Case cases[] = {
        {"--name A --program in/prog.exe", "", 1, "--out or --one-file is required"},
        {p + "--one-file get.exe --floppies", "", 1, "exclude each other"},
        {p + "--one-file get.exe --sign-command 'true'", "", 1, "needs {}"},
        {p + "--one-file get.exe", "SOURCE_DATE_EPOCH=yesterday", 1, "SOURCE_DATE_EPOCH must be"},
        {p + "--one-file get.exe --one-file-stub in/notpe.exe", "", 2, "not a usable Windows program"},
        {p + "--one-file get.exe --one-file-stub in/missing.exe", "", 2, "is not an existing file"},
        {p + "--one-file in/prog.exe --force", "", 3, "not a one-file program"},
        {p + "--one-file dist/get.exe --out dist", "", 2, "inside the --out folder"},
        {p + "--one-file nowhere/get.exe", "", 3, "does not exist"},
        {p + "--one-file get.exe --sign-command 'echo the key is locked >&2; exit 7; {}'", "", 3, "the key is locked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Output r = mk(c.args, "in", c.env);
        EXPECT_EQ(exitCode(r), c.code) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        // All cases share one folder, so anything left by one case would fail this check there and
        // in the cases after it.
        EXPECT_EQ(entries(), std::vector<std::string>{"in"});
    }
}

// The hook sees every Windows program once, before it is archived or written,
// by its own name; the result is what gets packaged.
TEST_F(OneFileOptions, SignCommandSignsEveryProgramBeforeItIsPackaged) {
    // The script logs each base name beside itself and appends " signed" to the program. It leaves
    // get.exe unchanged, because bytes added after the carried files count as damage, as break.sh
    // shows below.
    writeFile(tmp / "sign.sh",
              "#!/bin/sh\n"
              "echo \"$(basename \"$1\")\" >> \"$(dirname \"$0\")/signed.log\"\n"
              "case \"$1\" in *get.exe) exit 0 ;; esac\n"
              "printf ' signed' >> \"$1\"\n");
    const std::string sign = "--sign-command 'sh " + (tmp / "sign.sh") + " {}'";
    Output r = mk("--name Reef --program in/prog.exe --configurator in/conf.exe --out dist --one-file get.exe " + sign);
    ASSERT_EQ(exitCode(r), 0) << r.out;
    // The log is only appended to, so an exact match proves both the order and that no program is
    // signed twice, although two outputs are made. get.exe comes last, since it carries the others
    // already signed.
    EXPECT_EQ(text(readFile(tmp / "signed.log")), "Reef.scr\nReef.exe\nReefc.exe\nsetup.exe\nUNZDLL.DLL\nget.exe\n");
    EXPECT_EQ(text(readFile(tmp / "dist/setup.exe")), "MZ setup program signed");
    EXPECT_EQ(text(readFile(tmp / "dist/UNZDLL.DLL")), "MZ unzip library signed");
    const std::string data = text(readFile(tmp / "dist/_data.dat"));
    // ZIP headers store names uncompressed, so a plain search finds the entry.
    EXPECT_NE(data.find("Reef.scr"), std::string::npos);
    const onefile::test::Read carried = onefile::test::readBack(readFile(tmp / "get.exe"));
    ASSERT_EQ(carried.damage, onefile::Damage::None);
    for (const auto& [name, bytes] : carried.files) EXPECT_EQ(bytes, readFile(tmp / ("dist/" + name))) << name;
    EXPECT_FALSE(fs::exists(tmp / "in/setup.exe.signed"));

    // A command that breaks what the program carries is caught.
    writeFile(tmp / "break.sh", "#!/bin/sh\nprintf 'tail' >> \"$1\"\n");
    // break.sh adds 4 bytes to whatever it is given, including the finished one-file program. That
    // must end the run and leave no broken.exe.
    r = mk("--name Reef --program in/prog.exe --one-file broken.exe --sign-command 'sh " + (tmp / "break.sh") + " {}'");
    EXPECT_EQ(exitCode(r), 3) << r.out;
    EXPECT_NE(r.out.find("damaged the files"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(tmp / "broken.exe"));
}

// Two checkouts: other file times (all later than SOURCE_DATE_EPOCH) and a
// one-file program linked at another time give the same bytes.
TEST_F(OneFileOptions, SourceDateEpochMakesTwoCheckoutsIdentical) {
    // 0x60000000 is 1610612736 and 0x6A000000 is 1778384896: two different link times, both later
    // than the epoch used below.
    makeInputs("in2", 0x6A000000);
    // The patterns stay outside the quotes so that the shell expands them. They reach two levels;
    // fonts/sub/s.txt lies deeper and keeps its creation time, which is later than the epoch as
    // well.
    hosttools::run("touch -d '2024-05-06 07:08:09 UTC' " + shellQuote(tmp / "in") + "/* " + shellQuote(tmp / "in") +
                   "/*/*");
    hosttools::run("touch -d '2025-01-01 00:00:00 UTC' " + shellQuote(tmp / "in2") + "/* " + shellQuote(tmp / "in2") +
                   "/*/*");
    const std::string epoch = "SOURCE_DATE_EPOCH=1600000000";  // 2020-09-13 12:26:40 UTC
    for (const char* in : {"in", "in2"}) {
        const std::string args = std::string("--name Reef --program ") + in + "/prog.exe --dir Fonts=" + in +
                                 "/fonts --out dist-" + in + " --one-file get-" + in + ".exe";
        Output r = mk(args, in, epoch);
        ASSERT_EQ(exitCode(r), 0) << r.out;
    }
    EXPECT_EQ(filesBelow(tmp / "dist-in"), filesBelow(tmp / "dist-in2"));
    const Bytes one = readFile(tmp / "get-in.exe");
    EXPECT_EQ(one, readFile(tmp / "get-in2.exe"));
    // The epoch takes the place of the stub's own link time, 1610612736 for `in`.
    EXPECT_EQ(onefile::timeStamp(one), 1600000000u);
    const zipwrite::DosTime want = zipwrite::dosTimeFromUnix(1600000000);
    for (const auto& [time, date] : entryTimes(readFile(tmp / "dist-in/_data.dat"))) {
        EXPECT_EQ(time, want.time);
        EXPECT_EQ(date, want.date);
    }

    // Earlier times stay as they are.
    hosttools::run("touch -d '2011-02-03 04:05:06 UTC' " + shellQuote(tmp / "in") + "/*");
    // The epoch is an upper limit, not a value given to every file: 2011 lies before it, so the
    // first entry must keep its own date.
    ASSERT_EQ(exitCode(mk("--name Reef --program in/prog.exe --out old", "in", epoch)), 0);
    EXPECT_EQ(entryTimes(readFile(tmp / "old/_data.dat"))[0].second, zipwrite::dosTime(2011, 2, 3).date);
}

}  // namespace
