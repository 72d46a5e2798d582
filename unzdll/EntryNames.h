#pragma once
// Turns stored entry names into safe paths below the target folder.
#include <string>

namespace unz {

struct TargetPath {
    std::string path;  // relative, "/" between parts; empty: nothing to create
    bool folder = false;
};

// False when the name would leave the target folder or names a device
// ("..", a drive or stream colon, a leading slash, CON, NUL, ...).
// dirNames false keeps only the last part of the name.
bool targetPath(const std::string& name, bool dirNames, TargetPath& out);

}  // namespace unz
