// Runs the native mksaver program on small input folders and checks what it writes.
#include "tests/zipwrite/HostTools.h"
#include "tests/zipwrite/RefJoin.h"
#include "tools/zipwrite/ZipWriter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;
using hosttools::exitCode;
using hosttools::Output;
using hosttools::readFile;
using hosttools::shellQuote;
using hosttools::TempDir;
using hosttools::writeFile;
using spanjoin::get16;
using spanjoin::get32;
using zipwrite::Bytes;

namespace {

// Runs the mksaver program through the shell on a fixed set of small inputs and checks exit
// status, messages and every kind of output it leaves on disk. The fixture writes the inputs into
// a temp folder, mk() runs the program there, and the tests compare the resulting files. Archives
// are read in two ways: contents() asks Python for names and data, while centralOf() reads raw
// header fields that Python's listing does not give here. Split archives are joined first and then
// go through contents().
std::string text(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Turns pairs of hex digits into bytes, so "4d5a" becomes "MZ". A lone "-" stands for an empty
// value, since an empty field would vanish when the line is split at whitespace. An odd last digit
// is dropped, and a pair that does not start with a hex digit makes std::stoi throw.
std::string unhex(const std::string& h) {
    std::string out;
    if (h == "-") return out;
    for (size_t i = 0; i + 1 < h.size(); i += 2) out += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
    return out;
}

// name -> content, as Python's zipfile reads the archive (CRCs checked).
std::map<std::string, std::string> contents(const std::string& path) {
    Output py = hosttools::pythonRead(ZIPCHECK, path);
    EXPECT_EQ(py.status, 0) << path << ": " << py.out;
    std::map<std::string, std::string> m;
    std::istringstream lines(py.out);
    std::string line;
    std::getline(lines, line);  // archive comment
    while (std::getline(lines, line)) {
        // Names and data arrive in hex, so spaces, line ends and non-ASCII bytes inside them
        // cannot upset the splitting into five fields.
        std::istringstream f(line);
        std::string name, method, size, crc, data;
        f >> name >> method >> size >> crc >> data;
        // A name that occurs twice in the archive keeps its last content, so the size of the map
        // counts distinct names, not entries.
        m[unhex(name)] = unhex(data);
    }
    return m;
}

// The header fields the tests look at. madeBy and host are the low and high byte of the "version
// made by" word: 20 means 2.0, and host 11 means NTFS.
struct Central {
    std::string name;
    std::uint16_t time, date;
    std::uint8_t host, madeBy;
    std::uint16_t flags;
};

// The central headers of a single-volume archive without comment.
std::vector<Central> centralOf(const Bytes& b) {
    std::vector<Central> out;
    // The end record is 22 bytes long when no comment follows it, so it starts at size - 22. The
    // archive must hold at least that many bytes. The signature check fails if a comment shifts
    // the record.
    const size_t e = b.size() - 22;
    EXPECT_EQ(get32(b, e), 0x06054B50u);
    size_t at = get32(b, e + 16);
    // The entry count is a 16-bit field, which limits this walk to archives without a Zip64 end
    // record.
    for (std::uint32_t i = 0; i < get16(b, e + 10); ++i) {
        const size_t n = get16(b, at + 28);
        out.push_back({std::string(b.begin() + at + 46, b.begin() + at + 46 + n),
                       static_cast<std::uint16_t>(get16(b, at + 12)), static_cast<std::uint16_t>(get16(b, at + 14)),
                       b[at + 5], b[at + 4], static_cast<std::uint16_t>(get16(b, at + 8))});
        // A central header has 46 fixed bytes, then the name, the extra field and the comment.
        // With the 12 letters of "Aquarium.scr" and neither of the other two, the next header
        // starts 58 bytes further on.
        at += 46 + n + get16(b, at + 30) + get16(b, at + 32);
    }
    return out;
}

std::vector<std::string> filesBelow(const fs::path& root) {
    std::vector<std::string> out;
    if (!fs::exists(root)) return out;
    // Directory links are not followed, and empty folders do not show up in the result.
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root).generic_string());
    // Iteration order is unspecified, so the list is sorted by byte value to match the literal
    // lists in the tests. "." sorts before "/", which puts "_Fonts.dat" ahead of
    // "_Fonts/empty.dat", and capitals come before "_" and small letters.
    std::sort(out.begin(), out.end());
    return out;
}

const std::string kProgram = "MZ companion program " + std::string(3000, 'p');

// Each test gets its own temp folder with the inputs below "in". Output goes beside that folder,
// which lets expectNoOutput() find leftovers with a plain listing.
class Mksaver : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(tmp / "in/launcher.exe", "MZ launcher " + std::string(2000, 'l'));
        writeFile(tmp / "in/setup.exe", "MZ setup program");
        writeFile(tmp / "in/UNZDLL.DLL", "MZ unzip library");
        writeFile(tmp / "in/prog.exe", kProgram);
        writeFile(tmp / "in/conf.exe", "MZ configurator");
        writeFile(tmp / "in/preview.bmp", "BM preview bitmap");
        // b.fon is written before a.fon on purpose for the order check: the archive must list
        // a.fon first, whatever order the files were created in.
        writeFile(tmp / "in/fonts/b.fon", "font b");
        writeFile(tmp / "in/fonts/a.fon", "font a");
        writeFile(tmp / "in/fonts/sub/deep/c.txt", "deep c");
        writeFile(tmp / "in/fonts/sub/s.txt", "sub s");
        // No file brings this folder into being, so it is created directly. It must still yield an
        // archive and a line in setup.lst.
        fs::create_directories(tmp / "in/fonts/empty");
        writeFile(tmp / "in/media/m.wav", "RIFF media");
        // This has to stay last, because writing a file or adding an entry to a folder sets a new
        // modification time.
        touchAll("2011-02-03 04:05:06 UTC");
    }

    void touchAll(const std::string& when) {
        hosttools::run("find " + shellQuote(tmp / "in") + " -exec touch -d " + shellQuote(when) + " {} +");
    }

    // Runs mksaver in the temp folder with the installer files given explicitly.
    Output mk(const std::string& args, bool tools = true) {
        // args goes to the shell as it is, so callers do their own quoting and may use shell
        // features such as $(printf ...). The change of folder is what makes the relative "in/..."
        // and "dist" paths work.
        std::string cmd = "cd " + shellQuote(tmp.path().string()) + " && " + shellQuote(MKSAVER) + " ";
        if (tools) cmd += "--launcher in/launcher.exe --setup in/setup.exe --unzdll in/UNZDLL.DLL ";
        return hosttools::run(cmd + args);
    }

    Bytes out(const std::string& name) { return readFile(tmp / ("dist/" + name)); }

    // Nothing but the inputs is left in the temp folder.
    void expectNoOutput() {
        // Looks at the top level alone, so it also catches work folders with hidden names. A test
        // that calls it must not have put anything else beside "in".
        for (auto& e : fs::directory_iterator(tmp.path()))
            EXPECT_EQ(e.path().filename(), "in") << "left behind: " << e.path();
    }

    TempDir tmp;
};

TEST_F(Mksaver, WritesTheWholeDistribution) {
    Output r =
        mk("--name Aquarium --nt-name 'Aquarium Deluxe' --program in/prog.exe "
           "--bitmap in/preview.bmp --dir Fonts=in/fonts --dir media=in/media --out dist");
    ASSERT_EQ(exitCode(r), 0) << r.out;
    // Each subfolder becomes an archive of its own, nested along the same path: fonts/sub/deep
    // ends up in _Fonts/sub/deep.dat. The .mksaver marker is what later allows --force to replace
    // the folder.
    EXPECT_EQ(filesBelow(tmp / "dist"),
              (std::vector<std::string>{".mksaver", "UNZDLL.DLL", "_Fonts.dat", "_Fonts/empty.dat", "_Fonts/sub.dat",
                                        "_Fonts/sub/deep.dat", "_data.dat", "_media.dat", "setup.exe", "setup.lst"}));
    // Folders are listed with the parent ahead of its children, using backslashes and CRLF line
    // ends. The name given before "=" is used as typed, so "Fonts" keeps its capital although the
    // source folder is "fonts".
    EXPECT_EQ(text(out("setup.lst")),
              "Name=Aquarium\r\nNTName=Aquarium Deluxe\r\n[Directories]\r\n"
              "Fonts\r\nFonts\\empty\r\nFonts\\sub\r\nFonts\\sub\\deep\r\nmedia\r\n[End]\r\n");
    EXPECT_EQ(out("setup.exe"), readFile(tmp / "in/setup.exe"));
    EXPECT_EQ(out("UNZDLL.DLL"), readFile(tmp / "in/UNZDLL.DLL"));

    using M = std::map<std::string, std::string>;
    EXPECT_EQ(contents(tmp / "dist/_data.dat"), (M{{"Aquarium.scr", text(readFile(tmp / "in/launcher.exe"))},
                                                   {"Aquarium.exe", kProgram},
                                                   {"Aquarium.bmp", "BM preview bitmap"}}));
    EXPECT_EQ(contents(tmp / "dist/_Fonts.dat"), (M{{"a.fon", "font a"}, {"b.fon", "font b"}}));
    EXPECT_EQ(contents(tmp / "dist/_Fonts/sub.dat"), (M{{"s.txt", "sub s"}}));
    EXPECT_EQ(contents(tmp / "dist/_Fonts/sub/deep.dat"), (M{{"c.txt", "deep c"}}));
    // The empty folder's archive must be readable and hold no entries.
    EXPECT_EQ(contents(tmp / "dist/_Fonts/empty.dat"), M{});
    EXPECT_EQ(contents(tmp / "dist/_media.dat"), (M{{"m.wav", "RIFF media"}}));

    // Fixed order, input times (UTC), names taken as ANSI by the reader (NTFS host, 2.0).
    std::vector<Central> c = centralOf(out("_data.dat"));
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].name, "Aquarium.scr");
    EXPECT_EQ(c[1].name, "Aquarium.exe");
    EXPECT_EQ(c[2].name, "Aquarium.bmp");
    // DOS times count seconds in steps of two, so the even 06 survives exactly. 04:05:06 is stored
    // as 4, 5 and 3, and the year 2011 as 31 years after 1980.
    const zipwrite::DosTime want = zipwrite::dosTime(2011, 2, 3, 4, 5, 6);
    for (const Central& e : c) {
        EXPECT_EQ(e.time, want.time) << e.name;
        EXPECT_EQ(e.date, want.date) << e.name;
        EXPECT_EQ(e.host, 11);
        EXPECT_EQ(e.madeBy, 20);
    }
    EXPECT_EQ(centralOf(out("_Fonts.dat"))[0].name, "a.fon");
}

TEST_F(Mksaver, ConfiguratorAndDefaults) {
    Output r = mk("--name Ocean --program in/prog.exe --configurator in/conf.exe --out dist");
    ASSERT_EQ(exitCode(r), 0) << r.out;
    // Without --nt-name the value of --name is used for both lines, and the [Directories] and
    // [End] marks are written even with no folders between them.
    EXPECT_EQ(text(out("setup.lst")), "Name=Ocean\r\nNTName=Ocean\r\n[Directories]\r\n[End]\r\n");
    std::vector<Central> c = centralOf(out("_data.dat"));
    ASSERT_EQ(c.size(), 3u);
    // The configurator takes the third place, where the bitmap stood in the test above, and gets a
    // "c" after the name. The two options exclude each other.
    EXPECT_EQ(c[2].name, "Oceanc.exe");
    EXPECT_EQ(contents(tmp / "dist/_data.dat")["Oceanc.exe"], "MZ configurator");
}

// setup.lst is read in the ANSI code page; archive names other than plain
// ASCII are stored in UTF-8 and flagged so, and install as written on any
// code page.
TEST_F(Mksaver, NamesAreWrittenInTheAnsiCodePage) {
    Output r = mk("--name 'Fünf Bäume' --nt-name 'Œuvre €' --program in/prog.exe --out dist");
    ASSERT_EQ(exitCode(r), 0) << r.out;
    // Œ and € sit at 0x8C and 0x80 in code page 1252 but have no place in Latin-1, so this line
    // tells the two encodings apart. The umlauts alone would not.
    EXPECT_EQ(text(out("setup.lst")), "Name=F\xFCnf B\xE4ume\r\nNTName=\x8Cuvre \x80\r\n[Directories]\r\n[End]\r\n");
    const Central c = centralOf(out("_data.dat"))[0];
    EXPECT_EQ(c.name, "F\xC3\xBCnf B\xC3\xA4ume.scr");
    // Bit 11 (0x0800) marks a name as UTF-8. The second run shows that it stays clear for a plain
    // ASCII name.
    EXPECT_EQ(c.flags & 0x0800, 0x0800);
    r = mk("--name Plain --program in/prog.exe --out ascii");
    ASSERT_EQ(exitCode(r), 0) << r.out;
    EXPECT_EQ(centralOf(readFile(tmp / "ascii/_data.dat"))[0].flags & 0x0800, 0);
}

TEST_F(Mksaver, TakesInstallerFilesFromABuildTree) {
    writeFile(tmp / "tree/launcher/launcher.exe", "MZ tree launcher");
    writeFile(tmp / "tree/setup/setup.exe", "MZ tree setup");
    writeFile(tmp / "tree/unzdll/UNZDLL.DLL", "MZ tree dll");
    // mk() leaves out its usual installer options here, so the launcher and the DLL can come from
    // the tree alone, while --setup is given as well to test which of the two counts.
    Output r = mk("--name N --program in/prog.exe --build-tree tree --setup in/setup.exe --out dist", false);
    ASSERT_EQ(exitCode(r), 0) << r.out;
    EXPECT_EQ(contents(tmp / "dist/_data.dat")["N.scr"], "MZ tree launcher");
    EXPECT_EQ(text(out("setup.exe")), "MZ setup program");  // the explicit option wins
    EXPECT_EQ(text(out("UNZDLL.DLL")), "MZ tree dll");
}

TEST_F(Mksaver, SameInputsGiveIdenticalOutputInAnyTimeZone) {
    const std::string args = "--name A --program in/prog.exe --bitmap in/preview.bmp --dir f=in/fonts ";
    ASSERT_EQ(exitCode(mk(args + "--out dist")), 0);
    ASSERT_EQ(exitCode(mk(args + "--out dist2")), 0);
    // The command is spelled out because mk() has no place for an environment variable in front of
    // the program. Its installer options must match those of mk(), or the comparison would fail
    // for another reason.
    Output tz = hosttools::run("cd " + shellQuote(tmp.path().string()) + " && TZ=Asia/Tokyo " + shellQuote(MKSAVER) +
                               " --launcher in/launcher.exe --setup in/setup.exe "
                               "--unzdll in/UNZDLL.DLL " +
                               args + "--out dist3");
    ASSERT_EQ(exitCode(tz), 0) << tz.out;
    const std::vector<std::string> files = filesBelow(tmp / "dist");
    for (const char* other : {"dist2", "dist3"}) {
        // Equal file lists come first, so that the loop below compares files present on both
        // sides. The list includes .mksaver, so the marker may not depend on the output folder's
        // name or the time of the run.
        ASSERT_EQ(filesBelow(tmp / other), files);
        for (const std::string& f : files)
            EXPECT_EQ(readFile(tmp / ("dist/" + f)), readFile(tmp / (std::string(other) + "/" + f)))
                << other << "/" << f;
    }
    // A changed input time changes the archive.
    touchAll("2012-01-01 00:00:00 UTC");
    // The counter-check: with the same bytes but new file times the archive must differ, which
    // shows that the equality above does not come from times being ignored.
    ASSERT_EQ(exitCode(mk(args + "--out dist4")), 0);
    EXPECT_NE(readFile(tmp / "dist4/_data.dat"), out("_data.dat"));
}

TEST_F(Mksaver, BadInputIsRefusedAndLeavesNothing) {
    writeFile(tmp / "in/notexe.exe", "not a program");
    writeFile(tmp / "in/notbmp.bmp", "not a bitmap");
    // The two names differ in case alone, so the inputs need a case-sensitive file system. On
    // Windows both would be installed to the same file.
    writeFile(tmp / "in/clash/Readme.txt", "1");
    writeFile(tmp / "in/clash/README.TXT", "2");
    writeFile(tmp / "in/badname/a:b.txt", "x");
    // A device name stays reserved with an extension, so "conout$.log" must be refused just as
    // "CON" is.
    writeFile(tmp / "in/device/conout$.log", "x");
    // In this table, status 1 goes with a wrong command line, 2 mostly with unusable names or
    // inputs, and 3 with an output place that cannot be used. message is a fragment that must
    // occur somewhere in the output.
    struct Case {
        std::string args;
        int code;
        std::string message;
    };
    const std::string p = "--program in/prog.exe --out dist ";
    // Several rows sit at a limit: 129 letters is one over the allowed 128, and a span of 63 is
    // accepted as a size but turns out too small to split _data.dat, so it ends with 2 where a
    // span of 0 ends with 1. "d007" is a legal folder name as such, but with --span its _d007.dat
    // would collide with a volume.
    const Case cases[] = {
        {"--name A --program in/missing.exe --out dist", 2, "in/missing.exe\" is not an existing file"},
        {"--name A --program in/fonts --out dist", 2, "is not an existing file"},
        {"--name A --program in/notexe.exe --out dist", 2, "is not a Windows program"},
        {"--name A --bitmap in/notbmp.bmp " + p, 2, "is not a Windows bitmap"},
        {"--name A --bitmap in/preview.bmp --configurator in/conf.exe " + p, 2, "not both"},
        {"--name '' " + p, 2, "--name \"\" is empty"},
        {"--name " + std::string(129, 'x') + " " + p, 2, "longer than 128"},
        {"--name 'a*b' " + p, 2, "\"*\""},
        {"--name 'a/b' " + p, 2, "\"/\""},
        {"--name CON " + p, 2, "reserved device name"},
        {"--name 'lpt1' " + p, 2, "reserved device name"},
        {"--name 'COM\u00b9' " + p, 2, "reserved device name"},
        {"--name A --dir f=in/device " + p, 2, "reserved device name"},
        {"--name 'dot.' " + p, 2, "ends in a space or a dot"},
        {"--name A --nt-name 'x|y' " + p, 2, "--nt-name"},
        {"--name 'Ǆ' " + p, 2, "outside Windows code page 1252"},
        {"--name \"$(printf '\\377')\" " + p, 2, "not valid UTF-8"},
        {"--name A --dir ..=in/fonts " + p, 2, "directory name \"..\""},
        {"--name A --dir '../up=in/fonts' " + p, 2, "\"/\""},
        {"--name A --dir 'a\\b=in/fonts' " + p, 2, "\"\\\""},
        {"--name A --dir 'C:x=in/fonts' " + p, 2, "\":\""},
        {"--name A --dir =in/fonts " + p, 2, "is empty"},
        {"--name A --dir Data=in/fonts " + p, 2, "_data.dat"},
        {"--name A --dir f=in/fonts --dir F=in/media " + p, 2, "given twice"},
        {"--name A --dir f=in/nowhere " + p, 2, "does not exist"},
        {"--name A --dir f=in/clash " + p, 2, "cannot tell apart"},
        {"--name A --dir f=in/badname " + p, 2, "\":\""},
        {"--name A --dir d007=in/fonts --span 4k " + p, 2, "volume file name"},
        {"--name A --dir f=in --program in/prog.exe --out in/dist", 2, "lies inside"},
        {"--name A --program in/prog.exe --out ''", 2, "--out is empty"},
        {"--name A --program in/prog.exe --out . --force", 3, "is the current folder or one of its parents"},
        {"--name A --program in/prog.exe --out in --force", 3, "was not made by mksaver"},
        {"--name A --program in/prog.exe --out / --force", 3, "\"/\" cannot be the distribution folder"},
        {"--name A --program in/prog.exe", 1, "--out or --one-file is required"},
        {"--program in/prog.exe --out dist", 1, "--name is required"},
        {"--name A --out dist", 1, "--program is required"},
        {"--name A --colour red " + p, 1, "unknown option \"--colour\""},
        {"--name A --span 0 " + p, 1, "--span needs a size"},
        {"--name A --span 12q " + p, 1, "--span needs a size"},
        {"--name A --span -5 " + p, 1, "--span needs a size"},
        {"--name A --span 4k --floppies " + p, 1, "exclude each other"},
        {"--name A --span 63 " + p, 2, "cannot split _data.dat"},
        {"--name A --program in/prog.exe --out nowhere/dist", 3, "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Output r = mk(c.args);
        EXPECT_EQ(exitCode(r), c.code) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        // Searching backwards from position 0 can match at the start alone, so this demands that
        // the output begins with the program's name and that no other line precedes it.
        EXPECT_EQ(r.out.rfind("mksaver: ", 0), 0u) << r.out;
        expectNoOutput();
        // One row points --out into a packed folder, which expectNoOutput() would not notice
        // because it does not look inside "in".
        EXPECT_FALSE(fs::exists(tmp / "in/dist"));
    }
    Output r = mk("", false);
    EXPECT_EQ(exitCode(r), 1) << r.out;
    r = mk("--name A --program in/prog.exe --out dist", false);
    EXPECT_EQ(exitCode(r), 2) << r.out;
    EXPECT_NE(r.out.find("use --launcher or --build-tree"), std::string::npos) << r.out;
}

TEST_F(Mksaver, ExistingOutputIsReplacedOnlyWithForce) {
    Output r = mk("--name A --program in/prog.exe --out dist");
    ASSERT_EQ(exitCode(r), 0) << r.out;
    const std::vector<std::string> first = filesBelow(tmp / "dist");
    r = mk("--name A --program in/prog.exe --out dist");
    EXPECT_EQ(exitCode(r), 3) << r.out;
    EXPECT_NE(r.out.find("--force"), std::string::npos) << r.out;

    // A failing run with --force leaves the old distribution as it was.
    r = mk("--name A --program in/missing.exe --out dist --force");
    // The missing program is reported as bad input (2), not as an output problem (3), and the next
    // two checks show that the old folder is still complete.
    EXPECT_EQ(exitCode(r), 2) << r.out;
    EXPECT_EQ(filesBelow(tmp / "dist"), first);
    EXPECT_EQ(text(out("setup.lst")), "Name=A\r\nNTName=A\r\n[Directories]\r\n[End]\r\n");

    // Its own earlier output, floppy folders included, is replaced with --force.
    r = mk("--name B --program in/prog.exe --floppies --out dist --force");
    ASSERT_EQ(exitCode(r), 0) << r.out;
    // Everything fits on one disk, so apart from the marker nothing is written at the top level.
    // That also shows the files of the first run are gone.
    EXPECT_EQ(filesBelow(tmp / "dist"),
              (std::vector<std::string>{".mksaver", "disk001/.windows-label", "disk001/UNZDLL.DLL", "disk001/_data.dat",
                                        "disk001/setup.exe", "disk001/setup.lst"}));
    r = mk("--name C --program in/prog.exe --out dist --force");
    ASSERT_EQ(exitCode(r), 0) << r.out;
    // The list equals that of the first run, so disk001 did not survive the change back to a plain
    // folder.
    EXPECT_EQ(filesBelow(tmp / "dist"), first);
    EXPECT_EQ(text(out("setup.lst")), "Name=C\r\nNTName=C\r\n[Directories]\r\n[End]\r\n");
    for (auto& e : fs::directory_iterator(tmp.path()))
        EXPECT_TRUE(e.path().filename() == "in" || e.path().filename() == "dist") << e.path();
}

// --force replaces only a folder mksaver made and nothing was added to since; anything
// else is refused with exit status 3 and left exactly as it was.
TEST_F(Mksaver, ForceNeverReplacesFoldersItDidNotMake) {
    writeFile(tmp / "proj/src/main.cpp", "int main() {}");
    writeFile(tmp / "proj/NOTES.txt", "notes");
    writeFile(tmp / "proj/afile", "x");
    // Distributions of ours, then changed by hand.
    ASSERT_EQ(exitCode(mk("--name A --program in/prog.exe --out proj/added")), 0);
    writeFile(tmp / "proj/added/mine.txt", "mine");
    ASSERT_EQ(exitCode(mk("--name A --program in/prog.exe --floppies --out proj/deep")), 0);
    // The foreign file lies two levels down, inside a folder mksaver did not make. The refusal
    // names the highest foreign entry, disk001/sub, not the file.
    writeFile(tmp / "proj/deep/disk001/sub/mine.txt", "mine");
    ASSERT_EQ(exitCode(mk("--name A --program in/prog.exe --out proj/linked")), 0);
    fs::create_symlink(tmp / "proj/src", tmp / "proj/linked/src");
    ASSERT_EQ(exitCode(mk("--name A --program in/prog.exe --out proj/forged")), 0);
    // A file called .mksaver is not enough: this one has other text on its first line, and the
    // folder counts as foreign although all else in it was written by mksaver.
    writeFile(tmp / "proj/forged/.mksaver", "made by hand\nsetup.exe\n");
    ASSERT_EQ(exitCode(mk("--name A --program in/prog.exe --out proj/here")), 0);
    // The link leads to a real folder, but the case below expects --out to judge the link itself
    // and refuse it as not a folder.
    fs::create_symlink(tmp / "proj/src", tmp / "proj/srclink");

    struct Case {
        std::string cwd, out, message;
    };
    const Case cases[] = {
        {"proj", ".", "is the current folder or one of its parents"},
        {"proj/src", "..", "is the current folder or one of its parents"},
        {"proj/here", ".", "is the current folder or one of its parents"},
        {"proj/here", "../here/", "is the current folder or one of its parents"},
        {"proj", "src", "was not made by mksaver"},
        {"proj", "srclink", "exists and is not a folder"},
        {"proj", "afile", "exists and is not a folder"},
        {"proj", "added", "holds \"mine.txt\", which mksaver did not write"},
        {"proj", "deep", "holds \"disk001/sub\", which mksaver did not write"},
        {"proj", "linked", "holds \"src\", which mksaver did not write"},
        {"proj", "forged", "was not made by mksaver"},
    };
    // The paths are absolute because the cases start the program from different folders, where the
    // relative "in/..." paths of mk() would lead nowhere.
    const std::string tools = "--launcher " + (tmp / "in/launcher.exe") + " --setup " + (tmp / "in/setup.exe") +
                              " --unzdll " + (tmp / "in/UNZDLL.DLL") + " --program " + (tmp / "in/prog.exe");
    std::map<std::string, Bytes> before;
    // The snapshot maps path to content for the regular files. Links are left out, since reading
    // one would give its target's content.
    for (auto& e : fs::recursive_directory_iterator(tmp / "proj"))
        if (e.is_regular_file() && !e.is_symlink()) before[e.path()] = readFile(e.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cwd + ": --out " + c.out);
        Output r = hosttools::run("cd " + shellQuote(tmp / c.cwd) + " && " + shellQuote(MKSAVER) + " --name A " +
                                  tools + " --out " + shellQuote(c.out) + " --force");
        EXPECT_EQ(exitCode(r), 3) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        std::map<std::string, Bytes> after;
        for (auto& e : fs::recursive_directory_iterator(tmp / "proj"))
            if (e.is_regular_file() && !e.is_symlink()) after[e.path()] = readFile(e.path());
        // Comparing whole maps catches a removed, changed or added file at once. The link is not
        // in the maps, so the next line checks it separately.
        EXPECT_EQ(after, before);
        EXPECT_TRUE(fs::is_symlink(tmp / "proj/linked/src"));
        for (auto& e : fs::directory_iterator(tmp / "proj"))
            EXPECT_EQ(e.path().filename().string().find(".mksaver-"), std::string::npos) << e.path();
    }
    // The same folder from outside is ours again and is replaced.
    Output r = mk("--name Z --program in/prog.exe --out proj/here --force");
    ASSERT_EQ(exitCode(r), 0) << r.out;
    EXPECT_EQ(text(readFile(tmp / "proj/here/setup.lst")), "Name=Z\r\nNTName=Z\r\n[Directories]\r\n[End]\r\n");
}

// The work folder's name once followed from the process id: a link planted
// there before the run took the distribution in. Each name is planted here
// for the process about to run, which must build beside it, untouched.
TEST_F(Mksaver, PlantedWorkFolderNamesTakeNothingIn) {
    fs::create_directories(tmp / "decoy");
    writeFile(tmp / "outside.txt", "not ours");
    // The pipe holds the child back until the links are in place. exec keeps the process id, so
    // the id fork returns is the one mksaver will run under, and the names can be built from it
    // beforehand.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        char go;
        // Without closing its own copy of the write end, the child would wait for ever if the
        // parent went away, because read reports the end of the pipe once no writer is left.
        close(gate[1]);
        if (read(gate[0], &go, 1) != 1 || chdir(tmp.path().c_str()) != 0) _exit(120);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execl(MKSAVER, MKSAVER, "--launcher", "in/launcher.exe", "--setup", "in/setup.exe", "--unzdll", "in/UNZDLL.DLL",
              "--name", "A", "--program", "in/prog.exe", "--out", "dist", static_cast<char*>(nullptr));
        // Reached when exec fails. 120 and 121 lie apart from the statuses 0 to 3 checked in these
        // tests, and _exit ends the child without running the parent's cleanup, such as the
        // removal of the temp folder.
        _exit(121);
    }
    close(gate[0]);
    const std::string id = std::to_string(pid);
    fs::create_directory_symlink(tmp / "decoy", tmp / (".dist.mksaver-new-" + id));
    fs::create_symlink(tmp / "outside.txt", tmp / (".dist.mksaver-old-" + id));
    // One byte lets the child go on, and it must come after both links exist.
    ASSERT_EQ(write(gate[1], "g", 1), 1);
    close(gate[1]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // symlink_status does not follow links, so dist has to be a real folder. A link to one, moved
    // into place, would fail here.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(tmp / "dist")));
    EXPECT_EQ(text(out("setup.lst")), "Name=A\r\nNTName=A\r\n[Directories]\r\n[End]\r\n");
    EXPECT_TRUE(fs::is_empty(tmp / "decoy"));
    EXPECT_EQ(text(readFile(tmp / "outside.txt")), "not ours");
    EXPECT_TRUE(fs::is_symlink(tmp / (".dist.mksaver-new-" + id)));
    for (auto& e : fs::directory_iterator(tmp.path())) {
        const std::string name = e.path().filename().string();
        // The planted links are allowed to stay. Anything else with such a name would be a work
        // folder that was not cleaned up.
        if (name.find(".mksaver-") != std::string::npos)
            EXPECT_TRUE(fs::is_symlink(e.symlink_status())) << "left behind: " << name;
    }
}

// A larger companion so that _data.dat needs several volumes.
std::string noise(size_t n) {
    std::string s;
    std::uint32_t x = 1;
    while (s.size() < n) {
        x = x * 1103515245u + 12345u;
        s += static_cast<char>('A' + (x >> 16) % 26);
    }
    // The prefix comes on top of n, so noise(40000) is 40002 bytes long. Random letters keep at
    // least 4.7 of 8 bits however well they are compressed, which leaves some 23500 bytes, enough
    // for more than four volumes of 5120.
    return "MZ" + s;
}

std::vector<Bytes> volumesOf(const std::vector<std::string>& paths) {
    std::vector<Bytes> v;
    // The paths must be given in volume order, since the join and the check of the last volume
    // rely on it.
    for (const std::string& p : paths) v.push_back(readFile(p));
    return v;
}

TEST_F(Mksaver, SpanWritesNumberedVolumesThatJoinBack) {
    const std::string big = noise(40000);
    writeFile(tmp / "in/prog.exe", big);
    Output r = mk("--name Big --program in/prog.exe --bitmap in/preview.bmp --dir f=in/fonts --span 5k --out dist");
    ASSERT_EQ(exitCode(r), 0) << r.out;
    std::vector<std::string> names;
    // Numbers start at 1, and the first gap ends the search, so a missing middle volume would
    // shorten the list and fail the checks below.
    for (unsigned n = 1; fs::exists(tmp / ("dist/" + zipwrite::volumeFileName("_data.dat", n))); ++n)
        names.push_back(tmp / ("dist/" + zipwrite::volumeFileName("_data.dat", n)));
    ASSERT_GE(names.size(), 4u);
    std::vector<Bytes> vols = volumesOf(names);
    for (const Bytes& v : vols) EXPECT_LE(v.size(), 5120u);
    // The last volume exists under two names: its number in the series and plain _data.dat, the
    // name the setup program opens.
    EXPECT_EQ(out("_data.dat"), vols.back());
    // The whole directory lies on the last volume, where the setup program lists it.
    const Bytes& last = vols.back();
    const size_t e = last.size() - 22;
    // Offset 4 holds the number of this volume and offset 6 the one where the directory starts,
    // both counted from 0, so with five volumes both are 4. Offset 8 counts the entries listed on
    // this volume: launcher, program and bitmap.
    EXPECT_EQ(get16(last, e + 4), vols.size() - 1);
    EXPECT_EQ(get16(last, e + 6), vols.size() - 1);
    EXPECT_EQ(get16(last, e + 8), 3u);
    // Python's zipfile does not read archives that span volumes, so the set is joined into one
    // file first.
    zipwrite::save(tmp / "joined.zip", spanjoin::join(vols));
    std::map<std::string, std::string> m = contents(tmp / "joined.zip");
    EXPECT_EQ(m["Big.exe"], big);
    EXPECT_EQ(m["Big.bmp"], "BM preview bitmap");
    // The folder archive is small enough to stay whole and can be read directly. Its two entries
    // are the fonts, as the subfolders have archives of their own.
    EXPECT_EQ(contents(tmp / "dist/_f.dat").size(), 2u);

    // A set that fits one volume is a plain archive.
    r = mk("--name Small --program in/conf.exe --span 1M --out small");
    ASSERT_EQ(exitCode(r), 0) << r.out;
    EXPECT_NE(r.out.find("fits in one volume"), std::string::npos);
    EXPECT_EQ(filesBelow(tmp / "small"),
              (std::vector<std::string>{".mksaver", "UNZDLL.DLL", "_data.dat", "setup.exe", "setup.lst"}));
    EXPECT_EQ(contents(tmp / "small/_data.dat").size(), 2u);
}

TEST_F(Mksaver, FloppiesPutTheInstallerOnTheLastDisk) {
    const std::string big = noise(60000);
    writeFile(tmp / "in/prog.exe", big);
    Output r = mk("--name Big --program in/prog.exe --dir f=in/media --floppies=8k --out dist");
    ASSERT_EQ(exitCode(r), 0) << r.out;
    std::vector<std::string> names;
    for (unsigned n = 1; fs::exists(zipwrite::floppyFolder(tmp / "dist", n)); ++n) {
        const std::string disk = zipwrite::floppyFolder(tmp / "dist", n);
        char label[16];
        // The number is padded to three digits, as in "PKBACK# 001", which takes 12 of the 16
        // bytes with the closing zero.
        std::snprintf(label, sizeof label, "PKBACK# %03u", n);
        EXPECT_EQ(text(readFile(disk + "/.windows-label")), label);
        std::uint64_t used = 0;
        for (auto& f : fs::directory_iterator(disk))
            used += f.path().filename() == ".windows-label" ? 0 : fs::file_size(f);
        EXPECT_LE(used, 8192u) << disk;
        // On floppies the parts all carry the name _data.dat and differ by folder, unlike the
        // numbered names that --span gives.
        names.push_back(disk + "/_data.dat");
    }
    ASSERT_GE(names.size(), 4u);
    const std::string lastDisk = zipwrite::floppyFolder(tmp / "dist", static_cast<unsigned>(names.size()));
    for (const char* f : {"setup.exe", "setup.lst", "UNZDLL.DLL", "_f.dat"})
        EXPECT_TRUE(fs::exists(lastDisk + "/" + f)) << f;
    EXPECT_FALSE(fs::exists(zipwrite::floppyFolder(tmp / "dist", 1) + "/setup.exe"));
    zipwrite::save(tmp / "joined.zip", spanjoin::join(volumesOf(names)));
    EXPECT_EQ(contents(tmp / "joined.zip")["Big.exe"], big);

    // Installer files larger than a disk cannot be placed.
    writeFile(tmp / "in/setup.exe", "MZ" + std::string(9000, 's'));
    // setup.exe is now 9002 bytes, over the 8192 of a disk. It is not split like _data.dat, so the
    // run must be refused before dist2 appears.
    r = mk("--name Big --program in/prog.exe --floppies=8k --out dist2");
    EXPECT_EQ(exitCode(r), 2) << r.out;
    EXPECT_NE(r.out.find("do not fit on the last disk"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(tmp / "dist2"));
}

// A folder of more than 65535 files fits one archive with a Zip64 end record.
TEST_F(Mksaver, PackagesAFolderOfMoreThan65535Files) {
    // Ten more than 65536, so the count does not fit 16 bits. The files are f0 to f65545, and each
    // holds its own number, which lets the content check below spot a mix-up.
    const size_t files = 65536 + 10;
    fs::create_directories(tmp / "in/many");
    for (size_t i = 0; i < files; ++i) std::ofstream(tmp / ("in/many/f" + std::to_string(i))) << i;
    Output r = mk("--name A --program in/prog.exe --dir many=in/many --out dist");
    ASSERT_EQ(exitCode(r), 0) << r.out;
    const Bytes b = out("_many.dat");
    ASSERT_GE(b.size(), 22u + 20u);
    EXPECT_EQ(get32(b, b.size() - 22 - 20), 0x07064B50u);  // the Zip64 locator
    // The 20-byte locator sits right before the 22-byte end record. 0xFFFF in the entry count
    // tells a reader to take the real number from the Zip64 record.
    EXPECT_EQ(get16(b, b.size() - 22 + 10), 0xFFFFu);
    const std::map<std::string, std::string> m = contents(tmp / "dist/_many.dat");
    EXPECT_EQ(m.size(), files);
    EXPECT_EQ(m.at("f65545"), "65545");
    // A second, independent reader has to find the same number of entries, one line per entry.
    Output tar = hosttools::run("bsdtar -tf " + shellQuote(tmp / "dist/_many.dat") + " | wc -l");
    EXPECT_EQ(std::stoul(tar.out), files) << tar.out;
}

TEST_F(Mksaver, HelpDescribesOptionsAndExitCodes) {
    Output r = mk("--help", false);
    // Asking for help counts as success, whereas a call with no arguments at all ends with status
    // 1.
    EXPECT_EQ(exitCode(r), 0);
    for (const char* word :
         {"Usage: mksaver", "--name", "--nt-name", "--program", "--bitmap", "--configurator", "--dir", "--launcher",
          "--setup", "--unzdll", "--build-tree", "--span", "--floppies", "--out", "--force", "Exit status"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

}  // namespace
