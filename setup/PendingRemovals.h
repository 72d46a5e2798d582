#pragma once
// An install takes back the removals at restart that an uninstall asked for
// (its own uninstaller, files in use) when it writes those files again:
// otherwise the restart would delete what it just installed.
#include <vector>
#include "vcl/System.h"

// `written`: full paths of the files this install wrote. Returns the
// pending removals it cancelled, as the system had them.
std::vector<String> CancelPendingRemovals(const std::vector<String>& written);
