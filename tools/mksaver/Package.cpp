// rand_s, the system's random numbers, is declared only when this comes
// before the first header.
#ifdef _WIN32
#define _CRT_RAND_S
#endif

#include "tools/mksaver/Package.h"

#include "setup/DistributionList.h"
#include "tools/mksaver/Errors.h"
#include "tools/mksaver/Names.h"
#include "tools/mksaver/OneFile.h"
#include "tools/mksaver/Signer.h"
#include "tools/mksaver/SourceDate.h"

#ifdef _WIN32
#include <direct.h>
#include <stdlib.h>
#else
#include <sys/random.h>
#endif
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

namespace mksaver {
namespace fs = std::filesystem;
namespace {

// A file's bytes with the time its archive entry will carry. The time is settled on reading, so
// signing can replace the bytes without changing it.
struct Input {
    zipwrite::Bytes data;
    zipwrite::DosTime time;
};

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

long long modifiedSeconds(const std::string& path) {
    struct stat st {};
    // A failed stat counts as the start of 1970 and does not end the run.
    if (stat(path.c_str(), &st) != 0) return 0;
    return static_cast<long long>(st.st_mtime);
}

// Reads a whole input file; `magic` (two bytes) names the format it must have.
Input readInput(const std::string& path, const std::string& what, const char* magic = nullptr,
                const char* kind = nullptr) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(path), ec))
        throw InputError(what + " " + quoted(path) + " is not an existing file");
    std::ifstream f(fs::path(path), std::ios::binary);
    Input in;
    in.data.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    // An open that failed sets failbit without eofbit and leaves data empty, so it is caught here
    // and not taken for an empty file.
    if (!f.good() && !f.eof()) throw InputError("cannot read " + what + " " + quoted(path));
    // ZIP without its 64-bit extension stores sizes in 32 bits; this limit stays 15 below the
    // largest such value.
    if (in.data.size() > 0xFFFFFFF0u) throw InputError(what + " " + quoted(path) + " is larger than 4 GiB");
    // The length is tested first, so a file of one byte or none never has its missing bytes
    // compared. Without magic even an empty file is accepted.
    if (magic && (in.data.size() < 2 || in.data[0] != magic[0] || in.data[1] != magic[1]))
        throw InputError(what + " " + quoted(path) + " is not " + kind);
    in.time = zipwrite::dosTimeFromUnix(clampToSourceDate(modifiedSeconds(path)));
    return in;
}

// Looks at the first two bytes alone, which DLLs share with programs, so UNZDLL.DLL can go through
// the same test.
Input readProgram(const std::string& path, const std::string& what) {
    return readInput(path, what, "MZ", "a Windows program (no MZ header)");
}

zipwrite::Entry entryFor(const std::string& ansiName, Input in) {
    zipwrite::Entry e;
    e.name = ansiName;
    e.data = std::move(in.data);
    e.method = zipwrite::kDeflated;
    e.modified = in.time;
    // NTFS host with version 2.0: the reader takes such names as ANSI, as setup.lst is.
    e.host = zipwrite::kHostNtfs;
    e.madeBy = 20;
    e.externalAttributes = 0x20;  // archive bit
    // Other names in UTF-8, flagged: they install as written on any code page.
    if (std::any_of(ansiName.begin(), ansiName.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        e.name = ansiToUtf8(ansiName);
        e.flags |= zipwrite::kFlagUtf8;
    }
    return e;
}

std::string checkedName(const std::string& given, const std::string& what) {
    // The ANSI form is the one checked, since it is the one returned and written; messages quote
    // the name as it was given.
    const std::string ansi = toAnsi(given, what);
    const std::string why = whyNotFileName(ansi);
    if (!why.empty()) throw InputError(what + " " + quoted(given) + " " + why);
    return ansi;
}

std::string saverName(const std::string& given, const std::string& what) {
    const std::string ansi = checkedName(given, what);
    if (ansi.size() > kMaxNameLength)
        throw InputError(what + " is longer than " + std::to_string(kMaxNameLength) + " characters");
    return ansi;
}

// An explicit option wins over the build tree. The path is not tested here; readInput reports one
// that leads to no file. substr(2) drops the dashes, so "--launcher" gives "no launcher program
// given".
std::string resolveTool(const std::string& given, const std::string& buildTree, const std::string& inTree,
                        const std::string& option) {
    if (!given.empty()) return given;
    if (!buildTree.empty()) return (fs::path(buildTree) / inTree).string();
    throw InputError("no " + option.substr(2) + " program given: use " + option + " or --build-tree");
}

// One directory line of setup.lst and the files of its archive.
struct Folder {
    // A folder given as Maps with a subfolder Old makes two of these, "Maps" and "Maps\Old".
    // archivePath derives the archive's name from it.
    std::string line;  // ANSI, "\" between levels
    std::vector<zipwrite::Entry> files;
};

void checkInstalledPath(const std::string& path) {
    // The path begins with the --dir name, so the length of the Windows directory itself is not
    // counted.
    if (path.size() > kMaxInstalledPath)
        throw InputError("installed path " + quoted(path) + " is longer than " + std::to_string(kMaxInstalledPath) +
                         " characters");
}

// On Windows a name the ANSI code page cannot hold fails to convert.
std::string fileName(const fs::path& p) {
    try {
        return p.filename().string();
    } catch (const std::exception&) {
        throw InputError("a name in folder " + quoted(p.parent_path().string()) +
                         " cannot be written in the ANSI code page");
    }
}

// Collects a folder and, after it, each subfolder as a line of its own, so that the
// setup program creates every level before the one below it.
void walk(const fs::path& src, const std::string& line, std::vector<Folder>& out) {
    std::vector<std::pair<std::string, fs::path>> files, dirs;
    // Shared by files and folders, since Windows does not let a file and a folder in one place
    // have the same name. Folding makes "Readme" and "README" equal, which a case-sensitive disk
    // may hold side by side.
    std::set<std::string> seen;
    std::error_code ec;
    fs::directory_iterator it(src, ec), end;
    if (ec) throw InputError("cannot read folder " + quoted(src.string()) + ": " + ec.message());
    // increment sets or clears ec at the end of each round, after the body has used it for other
    // calls, so the test below the loop sees how the listing itself ended.
    for (; it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        const std::string name = checkedName(fileName(p), "in folder " + quoted(src.string()) + ", the name");
        if (!seen.insert(foldCase(name)).second)
            throw InputError("folder " + quoted(src.string()) +
                             " holds two names that Windows cannot tell apart: " + quoted(p.filename().string()));
        // is_directory follows links, so the link test needs its own call. A linked folder could
        // lead back to a parent and make the recursion endless; a link to a file is read as that
        // file.
        const bool link = it->is_symlink(ec);
        if (fs::is_directory(p, ec)) {
            if (link) throw InputError("folder link " + quoted(p.string()) + " is not supported");
            dirs.emplace_back(name, p);
        } else if (fs::is_regular_file(p, ec)) {
            files.emplace_back(name, p);
        } else {
            throw InputError(quoted(p.string()) + " is neither a file nor a folder");
        }
    }
    if (ec) throw InputError("cannot read folder " + quoted(src.string()) + ": " + ec.message());
    // Directories are listed in no promised order. Sorting by name is what keeps the archives and
    // setup.lst the same from run to run.
    std::sort(files.begin(), files.end());
    std::sort(dirs.begin(), dirs.end());
    Folder folder{line, {}};
    for (const auto& [name, p] : files) {
        checkInstalledPath(line + "\\" + name);
        folder.files.push_back(entryFor(name, readInput(p.string(), "file")));
    }
    // A folder without files is kept too, as a line with no entries.
    out.push_back(std::move(folder));
    for (const auto& [name, p] : dirs) walk(p, line + "\\" + name, out);
}

// Expects a name already put through foldCase, hence the capital D alone. "d001" becomes D001 and
// matches, because its archive would be _d001.dat, the name of the first volume.
bool isVolumeName(const std::string& folded) {
    return folded.size() == 4 && folded[0] == 'D' &&
           std::all_of(folded.begin() + 1, folded.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<Folder> extraFolders(const Options& o) {
    std::vector<Folder> out;
    std::set<std::string> names;
    for (const ExtraDir& d : o.dirs) {
        const std::string name = checkedName(d.name, "directory name");
        const std::string folded = foldCase(name);
        if (foldCase(DirArchiveName(name)) == foldCase(kMainArchiveName))
            throw InputError("directory name " + quoted(d.name) + " would share _data.dat");
        // --floppies needs no such test, as it stores every volume as _data.dat in a disk folder
        // of its own.
        if (o.split == Split::Numbered && isVolumeName(folded))
            throw InputError("directory name " + quoted(d.name) + " would share a volume file name");
        if (!names.insert(folded).second) throw InputError("directory " + quoted(d.name) + " is given twice");
        std::error_code ec;
        if (!fs::is_directory(fs::path(d.source), ec))
            throw InputError("folder " + quoted(d.source) + " for directory " + quoted(d.name) + " does not exist");
        walk(fs::path(d.source), name, out);
    }
    return out;
}

std::string archivePath(const std::string& line) {
    std::string p = DirArchiveName(line);
    // The marker lists these paths as they stand, and whyNotOurs compares them with
    // generic_string, which writes "/". A backslash left here would make --force on Windows refuse
    // a folder mksaver wrote.
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

zipwrite::Bytes textBytes(const std::string& s) {
    return zipwrite::Bytes(s.begin(), s.end());
}

zipwrite::Bytes setupList(const std::string& name, const std::string& ntName, const std::vector<Folder>& folders) {
    std::vector<std::string> lines;
    for (const Folder& f : folders) lines.push_back(f.line);
    return textBytes(ListText(name, ntName, lines));
}

std::uint64_t totalSize(const std::vector<OutFile>& files) {
    std::uint64_t n = 0;
    for (const OutFile& f : files) n += f.data.size();
    return n;
}

std::vector<zipwrite::Bytes> span(const zipwrite::Archive& a, const zipwrite::SpanOptions& so) {
    try {
        return zipwrite::buildSpanned(a, so);
    } catch (const zipwrite::Error& e) {
        throw InputError(std::string("cannot split _data.dat: ") + e.what());
    }
}

void addNumbered(Distribution& d, const zipwrite::Archive& a, std::uint64_t size) {
    std::vector<zipwrite::Bytes> vols = span(a, {size, true, true, {}, false});
    if (vols.size() == 1) {
        d.files.push_back({kMainArchiveName, zipwrite::build(a)});
        d.notes.push_back("_data.dat fits in one volume; it is written as a plain archive");
        return;
    }
    // Volumes count from 1: three of them give _d001.dat, _d002.dat and _d003.dat, and then the
    // third once more as _data.dat.
    for (std::size_t i = 0; i < vols.size(); ++i)
        d.files.push_back({zipwrite::volumeFileName(kMainArchiveName, static_cast<unsigned>(i + 1)), vols[i]});
    // A split ZIP has its central directory at the end, so the last volume is the one a reader
    // must open first.
    d.files.push_back({kMainArchiveName, vols.back()});
}

std::string diskFolder(unsigned n) {
    return fs::path(zipwrite::floppyFolder("", n)).filename().string();
}

void addDisk(Distribution& d, unsigned n, const zipwrite::Bytes& volume) {
    const std::string folder = diskFolder(n);
    // substr(4) drops "disk", so the folder disk002 gets the label PKBACK# 002.
    d.files.push_back({folder + "/.windows-label", textBytes("PKBACK# " + folder.substr(4))});
    d.files.push_back({folder + "/" + kMainArchiveName, volume});
}

// The last disk holds the last volume and every other file, since the setup program
// is started from it and lists _data.dat there.
void addFloppies(Distribution& d, const zipwrite::Archive& a, std::uint64_t size, std::vector<OutFile> rest) {
    const std::uint64_t restSize = totalSize(rest);
    const zipwrite::Bytes plain = zipwrite::build(a);
    std::vector<zipwrite::Bytes> vols;
    // Tries a single disk first. With 1457664 bytes a disk, an archive of 900000 and other files
    // of 500000 come to 1400000 and fit on disk001; with other files of 600000 the sum is 1500000
    // and the archive is split.
    if (plain.size() + restSize <= size) {
        vols.push_back(plain);
    } else {
        vols = span(a, {size, true, true, {}, false});
        // The last volume may leave too little room for the other files. The archive is then split
        // anew with the final setting turned on, and the result has to pass the same test.
        if (vols.back().size() + restSize > size) vols = span(a, {size, true, true, {}, true});
        // A single volume is refused as well, since the branch above has already found one disk
        // too small for everything.
        if (vols.size() == 1 || vols.back().size() + restSize > size)
            throw InputError("setup.exe, UNZDLL.DLL, setup.lst and the directory archives (" +
                             std::to_string(restSize) +
                             " bytes) do not fit on the last disk beside "
                             "the end of _data.dat; use a larger --floppies size");
    }
    for (std::size_t i = 0; i < vols.size(); ++i) addDisk(d, static_cast<unsigned>(i + 1), vols[i]);
    const std::string last = diskFolder(static_cast<unsigned>(vols.size()));
    for (OutFile& f : rest) d.files.push_back({last + "/" + f.path, std::move(f.data)});
    d.notes.push_back(
        "copy each diskNNN folder to a floppy disk labelled as its .windows-label "
        "says; start setup.exe from the last disk");
}

std::string partName(const fs::path& p) {
    return p.filename().string();
}

// Hex text of random bytes from the system's generator.
std::string randomHex(std::size_t bytes) {
    std::string out;
    static const char digits[] = "0123456789abcdef";
    auto add = [&](unsigned char b) { out += {digits[b >> 4], digits[b & 15]}; };
#ifdef _WIN32
    // rand_s fills one unsigned at a time, so with four-byte integers 16 bytes take four calls.
    // The test of i + k stops within the last value when bytes is no multiple of its size.
    for (std::size_t i = 0; i < bytes; i += sizeof(unsigned)) {
        unsigned r = 0;
        if (rand_s(&r) != 0) throw OutputError("the system gives no random numbers for a work folder name");
        for (std::size_t k = 0; k < sizeof r && i + k < bytes; ++k) add(static_cast<unsigned char>(r >> (8 * k)));
    }
#else
    std::vector<unsigned char> b(bytes);
    // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop asks
    // for what is still missing. EINTR is the one error that leads to another try.
    for (std::size_t got = 0; got < bytes;) {
        const ssize_t n = getrandom(b.data() + got, bytes - got, 0);
        if (n < 0 && errno != EINTR) throw OutputError("the system gives no random numbers for a work folder name");
        if (n > 0) got += static_cast<std::size_t>(n);
    }
    for (unsigned char c : b) add(c);
#endif
    return out;
}

// Makes a new folder; false when the name is taken by anything at all (a link
// planted there too), and the system's reason in `why`.
bool makeNewFolder(const fs::path& p, std::string& why) {
#ifdef _WIN32
    const int r = _wmkdir(p.c_str());
#else
    const int r = ::mkdir(p.c_str(), 0777);
#endif
    // The call tests and creates in one step, which leaves no gap for another process to take the
    // name. errno is read at once, before another call can change it.
    if (r == 0) return true;
    why = std::error_code(errno, std::generic_category()).message();
    return false;
}

// A work folder beside the target under a name no one can guess, made by
// this run: nothing planted in advance can take the distribution in.
fs::path makeWorkFolder(const fs::path& parent, const std::string& stem) {
    // 16 bytes make 32 hex digits. The parent is the target's own folder, so the closing rename
    // does not have to cross to another file system.
    const fs::path p = parent / (stem + randomHex(16));
    std::string why;
    if (!makeNewFolder(p, why)) throw OutputError("cannot create the work folder " + quoted(p.string()) + ": " + why);
    return p;
}

void removeQuietly(const fs::path& p) {
    // ec is ignored because this is cleaning up: a failure here must neither hide the error that
    // led to it nor spoil a finished run.
    std::error_code ec;
    fs::remove_all(p, ec);
}

void writeFile(const fs::path& path, const zipwrite::Bytes& data) {
    // Needed for paths such as disk001/_data.dat. It throws filesystem_error, which
    // writeDistribution turns into OutputError.
    fs::create_directories(path.parent_path());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // Must come before the test, since the last buffered bytes are written here and a full disk
    // may show only now. A failed open is caught by the same test.
    f.close();
    if (!f) throw OutputError("cannot write " + quoted(path.string()));
}

// True when `inner` is `outer` or lies below it.
bool isWithin(const fs::path& inner, const fs::path& outer) {
    std::error_code ec;
    const fs::path a = fs::weakly_canonical(inner, ec), b = fs::weakly_canonical(outer, ec);
    // Compares part by part, not as text: /a/b holds /a/b/c because outer runs out first, while
    // /a/bc already differs at "bc". Equal paths count as within.
    auto mismatch = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return mismatch.first == b.end();
}

// Names every file mksaver wrote into a distribution; --force replaces only a folder
// that has it and holds nothing else.
constexpr char kMarkerName[] = ".mksaver";
// markedFiles wants exactly this first line, so changing it makes --force refuse folders written
// with the former text.
constexpr char kMarkerHead[] = "mksaver distribution";

zipwrite::Bytes markerFor(const std::vector<OutFile>& files) {
    std::string s = std::string(kMarkerHead) + "\n";
    // The marker does not list itself; whyNotOurs allows for it by name.
    for (const OutFile& f : files) s += f.path + "\n";
    return textBytes(s);
}

// The file list of a folder's marker; nothing when the folder has no valid marker.
std::optional<std::set<std::string>> markedFiles(const fs::path& folder) {
    std::error_code ec;
    const fs::path marker = folder / kMarkerName;
    // symlink_status looks at the entry itself, so a link named .mksaver does not count as a
    // marker.
    if (!fs::is_regular_file(fs::symlink_status(marker, ec))) return std::nullopt;
    std::ifstream f(marker, std::ios::binary);
    std::string line;
    if (!std::getline(f, line) || line != kMarkerHead) return std::nullopt;
    std::set<std::string> files;
    while (std::getline(f, line))
        if (!line.empty()) files.insert(line);
    // getline ends the loop on a read error as it does at the end of the file; a list cut short
    // that way is not used.
    if (f.bad()) return std::nullopt;
    return files;
}

// Why `folder` is not a distribution mksaver wrote and left as it was; empty when it is.
std::string whyNotOurs(const fs::path& folder) {
    const std::optional<std::set<std::string>> listed = markedFiles(folder);
    if (!listed) return "was not made by mksaver (it has no " + std::string(kMarkerName) + " file)";
    // The marker lists files alone, so the folders are derived from them: disk001/_data.dat makes
    // disk001 known. A folder that leads to no listed file is foreign, even when empty.
    std::set<std::string> dirs;
    for (const std::string& f : *listed)
        for (fs::path p = fs::path(f).parent_path(); !p.empty(); p = p.parent_path()) dirs.insert(p.generic_string());
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // Reports a link as a link, so it is neither folder nor regular file in the test below and
        // counts as foreign.
        const fs::file_status st = it->symlink_status(ec);
        if (ec) break;
        const std::string rel = it->path().lexically_relative(folder).generic_string();
        // Goes by name and kind. A listed file that is gone raises no objection, but one entry not
        // listed is enough to refuse.
        const bool known = fs::is_directory(st)      ? dirs.count(rel) > 0
                           : fs::is_regular_file(st) ? listed->count(rel) > 0 || rel == kMarkerName
                                                     : false;
        if (!known) return "holds " + quoted(rel) + ", which mksaver did not write";
    }
    if (ec) return "cannot be read: " + ec.message();
    return {};
}

// The absolute, normalised output folder.
fs::path targetOf(const std::string& out) {
    // "dist/" keeps an empty last part, which the next line drops, and "." becomes the full path
    // of the current folder. A root has no name even then and is refused.
    fs::path target = fs::absolute(fs::path(out)).lexically_normal();
    if (!target.has_filename()) target = target.parent_path();
    if (!target.has_filename() || target.filename() == "..")
        throw OutputError(quoted(out) + " cannot be the distribution folder");
    return target;
}

// Refuses an existing output folder unless --force is given and the folder is an
// untouched distribution of ours that neither is nor holds the current folder.
// Returns whether the folder exists (and so is to be replaced).
bool checkTarget(const std::string& out, bool force) {
    // Runs twice: from checkOutputPlace before the inputs are read and signed, and again from
    // writeDistribution, since the folder may have changed in between.
    const fs::path target = targetOf(out);
    std::error_code ec;
    // A link counts as existing, even one that leads nowhere, and then fails the folder test
    // whether or not --force is given.
    const fs::file_status st = fs::symlink_status(target, ec);
    if (!fs::exists(st)) return false;
    if (!force) throw OutputError(quoted(out) + " exists; give --force to replace it");
    if (!fs::is_directory(st)) throw OutputError(quoted(out) + " exists and is not a folder");
    const std::string refused = "--force does not replace " + quoted(out) + ": it ";
    if (isWithin(fs::current_path(ec), target))
        throw OutputError(refused + "is the current folder or one of its parents");
    const std::string why = whyNotOurs(target);
    if (!why.empty()) throw OutputError(refused + why + "; remove it yourself or choose another --out");
    return true;
}

// The output folder is built and swapped as a whole: it must neither be packaged
// itself nor hold (and so, with --force, replace) any input.
void checkOutputPlace(const Options& o) {
    if (o.out.empty() && o.oneFile.empty()) throw InputError("--out is empty");
    checkOneFilePlace(o);
    if (o.out.empty()) return;
    checkTarget(o.out, o.force);
    for (const ExtraDir& d : o.dirs)
        if (isWithin(o.out, d.source))
            throw InputError("--out " + quoted(o.out) + " lies inside the folder " + quoted(d.source) +
                             " that it would package");
    // The build tree counts as an input as a whole, even when each tool was named by its own
    // option.
    std::vector<std::string> inputs = {o.program, o.bitmap, o.configurator, o.launcher, o.setup, o.unzdll, o.buildTree};
    for (const ExtraDir& d : o.dirs) inputs.push_back(d.source);
    for (const std::string& in : inputs)
        if (!in.empty() && isWithin(in, o.out))
            throw InputError("--out " + quoted(o.out) + " holds the input " + quoted(in) +
                             "; choose a new folder for the distribution");
}

}  // namespace

// Builds the distribution in memory and leaves the writing to writeDistribution. The saver's names
// and the output places are checked before the first input is read, so a refusal there costs no
// signing run.
Distribution makeDistribution(const Options& o) {
    if (!o.bitmap.empty() && !o.configurator.empty())
        throw InputError(
            "give either --bitmap or --configurator, not both: the launcher shows "
            "the bitmap and never starts the configurator when both exist");
    const std::string name = saverName(o.name, "--name");
    const std::string ntName = saverName(o.ntName.empty() ? o.name : o.ntName, "--nt-name");
    checkOutputPlace(o);

    Signer signer(o.signCommand);
    // A program as read, signed when a signing command is given.
    auto program = [&](const std::string& path, const std::string& what, const std::string& fileName) {
        Input in = readProgram(path, what);
        // in.time stays that of the file read, so the moment of signing does not show in the times
        // of the archive.
        in.data = signer.sign(fileName, std::move(in.data));
        return in;
    };
    // Entries go in a set order: launcher, program, then bitmap or configurator. Changing it
    // changes the output for the same inputs.
    zipwrite::Archive data;
    data.entries.push_back(
        entryFor(name + ".scr", program(resolveTool(o.launcher, o.buildTree, "launcher/launcher.exe", "--launcher"),
                                        "launcher", name + ".scr")));
    data.entries.push_back(entryFor(name + ".exe", program(o.program, "companion program", name + ".exe")));
    if (!o.bitmap.empty())
        data.entries.push_back(entryFor(name + ".bmp", readInput(o.bitmap, "bitmap", "BM", "a Windows bitmap")));
    if (!o.configurator.empty())
        data.entries.push_back(entryFor(name + "c.exe", program(o.configurator, "configurator", name + "c.exe")));
    const Input setup =
        program(resolveTool(o.setup, o.buildTree, "setup/setup.exe", "--setup"), "setup program", "setup.exe");
    const Input unzdll =
        program(resolveTool(o.unzdll, o.buildTree, "unzdll/UNZDLL.DLL", "--unzdll"), "unzip library", "UNZDLL.DLL");
    // Read without the lambda above, so the bare stub is not signed; makeOneFile gets the signer
    // for the complete program. Without --one-file no stub is looked for.
    const Input stub =
        o.oneFile.empty()
            ? Input{}
            : readProgram(resolveTool(o.oneFileStub, o.buildTree, "setup/onefile/onefile.exe", "--one-file-stub"),
                          "one-file program");
    const std::vector<Folder> folders = extraFolders(o);

    std::vector<OutFile> rest;
    rest.push_back({kListFileName, setupList(name, ntName, folders)});
    rest.push_back({"setup.exe", setup.data});
    rest.push_back({"UNZDLL.DLL", unzdll.data});
    // Each folder line in setup.lst gets its archive, also when the folder holds no files, so the
    // list and the archives match.
    for (const Folder& f : folders) {
        zipwrite::Archive a;
        a.entries = f.files;
        rest.push_back({archivePath(f.line), zipwrite::build(a)});
    }

    Distribution d;
    try {
        switch (o.split) {
        case Split::None: d.files.push_back({kMainArchiveName, zipwrite::build(data)}); break;
        case Split::Numbered: addNumbered(d, data, o.volumeSize); break;
        // rest is moved away here, so this case must return before the code below uses it.
        // parseOptions refuses --floppies together with --one-file, so no one-file program is
        // passed over.
        case Split::Floppies: addFloppies(d, data, o.volumeSize, std::move(rest)); return d;
        }
    } catch (const zipwrite::Error& e) {
        throw InputError(e.what());
    }
    for (OutFile& f : rest) d.files.push_back(std::move(f));
    // Needs d.files complete, since the program carries all of them. They are built even when
    // --out is not given.
    if (!o.oneFile.empty())
        d.oneFile = makeOneFile(stub.data, d.files, fs::path(o.oneFile).filename().string(), signer);
    return d;
}

void writeDistribution(const Distribution& dist, const std::string& out, bool force) {
    const fs::path target = targetOf(out);
    const bool exists = checkTarget(out, force);
    const fs::path parent = target.parent_path();
    std::error_code ec;
    if (!fs::is_directory(parent, ec)) throw OutputError("folder " + quoted(parent.string()) + " does not exist");
    const fs::path fresh = makeWorkFolder(parent, "." + partName(target) + ".mksaver-new-");
    // The old folder is moved to a name nothing can exist at either.
    const fs::path old = parent / ("." + partName(target) + ".mksaver-old-" + randomHex(16));
    try {
        // Until the renames below, the target is untouched, so a failure up to there costs no more
        // than the work folder.
        for (const OutFile& f : dist.files) writeFile(fresh / fs::path(f.path), f.data);
        writeFile(fresh / kMarkerName, markerFor(dist.files));
        // The old folder has to step aside first, since a rename does not replace a folder that
        // holds files.
        if (exists) fs::rename(target, old);
        try {
            fs::rename(fresh, target);
        } catch (...) {
            // Puts the old folder back. This form reports through ec and does not throw, so the
            // bare throw still passes on the first failure.
            if (exists) fs::rename(old, target, ec);
            throw;
        }
    } catch (const fs::filesystem_error& e) {
        removeQuietly(fresh);
        throw OutputError(std::string("cannot write the distribution: ") + e.what());
    } catch (...) {
        // Takes what is no filesystem_error, such as the OutputError from writeFile, which goes on
        // unchanged.
        removeQuietly(fresh);
        throw;
    }
    // The old folder goes last, once the new one is in place. If it cannot be removed, the run
    // still succeeds and the remains stay under the hidden work name.
    if (exists) removeQuietly(old);
}

}  // namespace mksaver
