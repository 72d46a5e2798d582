#pragma once
// Settings files of the system (system.ini, wininit.ini) edited as text, so
// that every line but the one changed keeps its bytes: the profile functions
// would rewrite the whole file ("key = value" made "key=value", blank lines
// dropped, repeated keys merged). Lines are read as those functions read
// them: a section starts at a line whose first non-blank character is "[",
// its name up to "]"; "key=value" lines belong to the section above them;
// names and keys compare without regard to case. No windows.h.
#include "vcl/System.h"

// Puts `line` in place of the first `key` line of `section`; with an empty
// `line` that line goes. Without such a line (or with no `key`), `line` is
// added as the section's first line, the section at the end of the text
// when it has none.
void SetIniLine(String& text, const char* section, const char* key, const String& line);

// The value of the first `key` line of `section`, without the blanks around
// it (and a pair of quotes around it); false when there is none.
bool FindIniValue(const String& text, const char* section, const char* key, String& value);
