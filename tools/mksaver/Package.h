// Builds a screen saver distribution in memory and writes it into place in one step.
#pragma once

#include "tools/mksaver/Options.h"
#include "tools/zipwrite/ZipWriter.h"

#include <string>
#include <vector>

namespace mksaver {

struct OutFile {
    std::string path;  // relative to the distribution folder, "/" between parts
    zipwrite::Bytes data;
};

struct Distribution {
    std::vector<OutFile> files;
    zipwrite::Bytes oneFile;         // the one-file program, when asked for
    std::vector<std::string> notes;  // things worth telling the user
};

// Reads and checks every input; throws InputError with a clear message. Runs the
// signing command on the programs (OutputError when it fails).
Distribution makeDistribution(const Options& options);

// Writes the files into a fresh folder beside `out` and renames it to `out` when
// complete; an existing `out` is replaced only with `force`. Throws OutputError.
void writeDistribution(const Distribution& dist, const std::string& out, bool force);

// The longest name accepted for the saver and its NT name.
constexpr std::size_t kMaxNameLength = 128;
// The longest path below the Windows directory accepted for an installed file.
constexpr std::size_t kMaxInstalledPath = 190;

}  // namespace mksaver
