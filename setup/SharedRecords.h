#pragma once
// A file that several savers installed holds what the last install wrote.
// The records of the other savers then learn its new size and CRC-32, so
// whichever uninstall comes last still finds it unchanged and removes it.
#include <vector>
#include "setup/UninstallRecord.h"

// `ownRecord`: this saver's record (file name); `lines`: what this install
// wrote; `shared`: the lower-case paths other installs count too. Returns
// the records it updated.
std::vector<String> UpdateOtherRecords(const String& winDir, const String& ownRecord, const UninstallRecord& lines,
                                       const PathMap& shared);
