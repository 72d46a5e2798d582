#pragma once
// An install takes back the removals at restart that an uninstall asked for
// (its own uninstaller, files in use) when it writes those files again:
// otherwise the restart would delete what it just installed.
#include <functional>
#include <vector>
#include "vcl/System.h"

// `wrote(path)`: whether this install wrote the file of that full path
// (asked for the few pending paths only, not a list of thousands of ours).
// Returns the pending removals it cancelled, as the system had them.
using WroteFile = std::function<bool(const String& path)>;
std::vector<String> CancelPendingRemovals(const WroteFile& wrote);
