/*
 * Turns the argument list into one Options value, or throws UsageError. parseOptions handles a few
 * flags itself and looks the other options up in a table of setters, which write straight into the
 * Options being built, some by way of parseDir, parseSize and setSplit. It also notes which
 * options were seen, and after the last argument uses those notes to test what is required and
 * what excludes what. Values are checked for their form without touching the disk; Package.cpp
 * judges names and paths later.
 */
#include "tools/mksaver/Options.h"

#include "tools/mksaver/Errors.h"

#include <functional>
#include <map>
#include <set>

namespace mksaver {

// Other files can see this because Options.h, included above, declares it extern; a const at
// namespace scope would otherwise be private to this file. The floppy size is written out in the
// text, so a change of kFloppySize must be made here too.
const char* const kHelpText =
    "Usage: mksaver --name NAME --program FILE (--out DIR | --one-file FILE) [options]\n"
    "Turns an ordinary Windows program into a screen saver distribution: setup.lst,\n"
    "_data.dat, one _<dir>.dat per extra folder, setup.exe and UNZDLL.DLL.\n"
    "\n"
    "  --name NAME           base name of the installed files (NAME.scr, NAME.exe, ...)\n"
    "  --nt-name NAME        name the files get on Windows NT (default: --name)\n"
    "  --program FILE        the companion program, installed as NAME.exe\n"
    "  --bitmap FILE         preview bitmap shown on \"configure\", installed as NAME.bmp\n"
    "  --configurator FILE   program run on \"configure\", installed as NAMEc.exe\n"
    "                        (--bitmap and --configurator exclude each other)\n"
    "  --dir NAME=FOLDER     install FOLDER's files as the directory NAME below the\n"
    "                        Windows directory; its subfolders go below NAME (repeatable)\n"
    "  --launcher FILE       the launcher program, installed as NAME.scr\n"
    "  --setup FILE          the setup program, copied as setup.exe\n"
    "  --unzdll FILE         the unzip library, copied as UNZDLL.DLL\n"
    "  --build-tree DIR      take whichever of the three above is not given from a\n"
    "                        build tree: DIR/launcher/launcher.exe, DIR/setup/setup.exe,\n"
    "                        DIR/unzdll/UNZDLL.DLL\n"
    "  --span SIZE           split _data.dat into numbered volumes of at most SIZE bytes\n"
    "                        (_d001.dat, _d002.dat, ...; the last one also as _data.dat)\n"
    "  --floppies[=SIZE]     split the distribution over floppy-disk folders disk001,\n"
    "                        disk002, ... labelled PKBACK# 001, ... (default SIZE 1457664);\n"
    "                        the last disk also holds setup.exe and the other files\n"
    "  --out DIR             the distribution folder to create\n"
    "  --one-file FILE       also (or instead) write one Windows program that carries\n"
    "                        the whole distribution: started, it unpacks it into a new\n"
    "                        folder below the user's temporary folder, runs setup.exe\n"
    "                        there with its own arguments, returns setup's exit code and\n"
    "                        removes the folder (exit code 2: the program is damaged)\n"
    "  --one-file-stub FILE  that program as built (default from --build-tree:\n"
    "                        DIR/setup/onefile/onefile.exe)\n"
    "  --sign-command CMD    run CMD for every Windows program before it is written or\n"
    "                        archived (the launcher copy, the companion program and\n"
    "                        configurator, setup.exe, UNZDLL.DLL, the one-file program\n"
    "                        once complete); {} in CMD is replaced by the file's quoted\n"
    "                        path, and CMD must sign the file in place\n"
    "  --force               replace DIR if it exists and is a distribution mksaver\n"
    "                        wrote (listed in its .mksaver file) with nothing added;\n"
    "                        never the current folder or one of its parents; replace\n"
    "                        the --one-file FILE if it is a one-file program\n"
    "  --help                show this text\n"
    "SIZE takes an optional suffix k (1024) or M (1048576).\n"
    "\n"
    "The same inputs give byte-identical output (entries in a fixed order, times taken\n"
    "from the input files in UTC). With SOURCE_DATE_EPOCH set (seconds since 1970),\n"
    "no time written is later than it, so packagings from two checkouts are identical.\n"
    "The distribution is built beside DIR and moved into place only when complete.\n"
    "\n"
    "Exit status: 0 done, 1 bad command line, 2 bad input (missing file, unusable name,\n"
    "conflicting inputs), 3 the output could not be written.\n";

namespace {

// Reads the number with stoull and takes what is left as the suffix. A zero in used doubles as the
// failure mark, for text that is no number as for an unknown suffix. "1440k" gives n = 1440, used
// = 4 and rest "k", and returns 1474560; "12x" ends with used = 0 and throws.
std::uint64_t parseSize(const std::string& option, const std::string& text) {
    std::size_t used = 0;
    unsigned long long n = 0;
    try {
        n = std::stoull(text, &used, 10);
    } catch (const std::exception&) {
        used = 0;
    }
    std::uint64_t unit = 1;
    std::string rest = text.substr(used);
    if (rest == "k" || rest == "K")
        unit = 1024;
    else if (rest == "M" || rest == "m")
        unit = 1024 * 1024;
    else if (!rest.empty())
        used = 0;
    // stoull accepts a minus sign and wraps the value round, so a leading sign is refused from the
    // text. Dividing the limit by unit, instead of multiplying n, keeps the test itself from
    // overflowing: for M the limit is 2048, so 2048M passes as exactly 2 GiB and 2049M does not.
    if (used == 0 || text.empty() || text[0] == '-' || text[0] == '+' || n == 0 || n > (1ull << 31) / unit)
        throw UsageError(option + " needs a size from 1 byte to 2 GiB, not \"" + text + "\"");
    return n * unit;
}

ExtraDir parseDir(const std::string& text) {
    // Splits at the first "=", so the folder may contain one itself. An empty folder is refused
    // here; an empty name goes on to the name check in extraFolders.
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos || eq + 1 == text.size())
        throw UsageError("--dir needs NAME=FOLDER, not \"" + text + "\"");
    return {text.substr(0, eq), text.substr(eq + 1)};
}

void setSplit(Options& o, Split s, std::uint64_t size) {
    // Split::None means that no split was chosen yet, so the same option given twice is refused as
    // well.
    if (o.split != Split::None) throw UsageError("--span and --floppies exclude each other");
    o.split = s;
    o.volumeSize = size;
}

}  // namespace

Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    // Options seen with a value, even an empty one. The tests after the loop ask this set because
    // the fields cannot tell "--name=" from no --name at all.
    std::set<std::string> given;
    using Setter = std::function<void(const std::string&)>;
    // The setters refer to o, so the table must not outlive this call. Repeating an option
    // replaces the earlier value, except for --dir, which adds a folder, and --span, which
    // setSplit refuses.
    const std::map<std::string, Setter> valued = {
        {"--name", [&](const std::string& v) { o.name = v; }},
        {"--nt-name", [&](const std::string& v) { o.ntName = v; }},
        {"--program", [&](const std::string& v) { o.program = v; }},
        {"--bitmap", [&](const std::string& v) { o.bitmap = v; }},
        {"--configurator", [&](const std::string& v) { o.configurator = v; }},
        {"--dir", [&](const std::string& v) { o.dirs.push_back(parseDir(v)); }},
        {"--launcher", [&](const std::string& v) { o.launcher = v; }},
        {"--setup", [&](const std::string& v) { o.setup = v; }},
        {"--unzdll", [&](const std::string& v) { o.unzdll = v; }},
        {"--build-tree", [&](const std::string& v) { o.buildTree = v; }},
        {"--span", [&](const std::string& v) { setSplit(o, Split::Numbered, parseSize("--span", v)); }},
        {"--out", [&](const std::string& v) { o.out = v; }},
        {"--one-file", [&](const std::string& v) { o.oneFile = v; }},
        {"--one-file-stub", [&](const std::string& v) { o.oneFileStub = v; }},
        {"--sign-command", [&](const std::string& v) { o.signCommand = v; }},
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i], value;
        bool hasValue = false;
        // Cuts at the first "=" only, so "--dir=Maps=C:\maps" becomes --dir with the value
        // "Maps=C:\maps", which parseDir cuts again.
        if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
            value = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
            hasValue = true;
        }
        if (arg == "--help" || arg == "-h") {
            // The loop goes on, so a malformed argument after --help still throws.
            o.help = true;
            continue;
        }
        // With a value attached, --force is not taken here, finds no entry in the table and ends
        // as an unknown option.
        if (arg == "--force" && !hasValue) {
            o.force = true;
            continue;
        }
        if (arg == "--floppies") {
            // The size is optional and so must be attached with "=". In "--floppies 720k" the 720k
            // is left for the next round, which reports it as an unknown option.
            setSplit(o, Split::Floppies, hasValue ? parseSize("--floppies", value) : kFloppySize);
            continue;
        }
        auto it = valued.find(arg);
        if (it == valued.end()) throw UsageError("unknown option \"" + args[i] + "\" (see --help)");
        if (!hasValue) {
            if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
            value = args[++i];
        }
        it->second(value);
        given.insert(arg);
    }
    // Must come before the tests for required options, or --help alone would be refused.
    if (o.help) return o;
    // An empty value is bad input, checked with the other names; a missing option is usage.
    for (const char* required : {"--name", "--program"})
        if (!given.count(required)) throw UsageError(std::string(required) + " is required (see --help)");
    // An empty --out counts as given here; checkOutputPlace refuses it when there is no --one-file
    // path either.
    if (!given.count("--out") && !given.count("--one-file"))
        throw UsageError("--out or --one-file is required (see --help)");
    if (given.count("--one-file") && o.split == Split::Floppies)
        throw UsageError("--one-file and --floppies exclude each other: a one-file program is one download");
    if (given.count("--sign-command") && o.signCommand.find("{}") == std::string::npos)
        throw UsageError("--sign-command needs {} where the file's path goes");
    return o;
}

}  // namespace mksaver
