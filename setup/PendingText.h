#pragma once
// The removals the system carries out at the next restart, as text: NT keeps
// them in PendingFileRenameOperations (pairs of NUL-ended strings, source
// and target; an empty target deletes the source), 95/98 as "NUL=<path>"
// lines in the [rename] section of wininit.ini. No windows.h.
#include <vector>
#include "setup/UninstallRecord.h"

// The paths the NT list deletes, without their "\??\" prefix.
std::vector<String> PendingDeletes(const String& multiSz);
// The list without the deletions of `paths` (lower case, as PendingDeletes
// gives them). False when the list has none of them or can't be read as
// pairs; `out` is then unchanged.
bool DropPendingDeletes(const String& multiSz, const PathMap& paths, String& out);

// The same for wininit.ini; every other line is kept byte for byte.
std::vector<String> WininitDeletes(const String& ini);
bool DropWininitDeletes(const String& ini, const PathMap& paths, String& out);
