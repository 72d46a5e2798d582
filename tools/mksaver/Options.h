// Command line of the packaging tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mksaver {

struct ExtraDir {
    std::string name;    // directory below the Windows directory, as given
    std::string source;  // folder whose files and subfolders it receives
};

enum class Split { None, Numbered, Floppies };

struct Options {
    bool help = false;
    std::string name, ntName;  // ntName empty: same as name
    std::string program;       // companion program -> <name>.exe
    std::string bitmap;        // optional -> <name>.bmp
    std::string configurator;  // optional -> <name>c.exe
    std::vector<ExtraDir> dirs;
    std::string launcher, setup, unzdll, buildTree;
    std::string out;
    std::string oneFile;      // one program carrying the whole distribution
    std::string oneFileStub;  // that program as built (else from buildTree)
    std::string signCommand;  // run on every Windows program, "{}" = its path
    bool force = false;
    Split split = Split::None;
    std::uint64_t volumeSize = 0;
};

constexpr std::uint64_t kFloppySize = 1457664;

// Throws UsageError for a malformed command line; file checks come later.
Options parseOptions(const std::vector<std::string>& args);

extern const char* const kHelpText;

}  // namespace mksaver
