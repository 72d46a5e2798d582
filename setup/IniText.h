#pragma once
// Settings files of the system (system.ini, wininit.ini) edited as text, so
// that every line but the one changed keeps its bytes: the profile functions
// would rewrite the whole file ("key = value" made "key=value", blank lines
// dropped, repeated keys merged). Lines are read as those functions read
// them: a section starts at a line whose first non-blank character is "[",
// its name up to "]"; "key=value" lines belong to the section above them;
// names and keys compare without regard to case. No windows.h.
#include "vcl/System.h"

// `line` as the first line of `section`; the section is added at the end
// when the text has none.
String WithLineInSection(const String& text, const String& section, const String& line);

// The value of the first `key` line of `section`, without the blanks around
// it (and a pair of quotes around it); false when there is none.
bool FindIniValue(const String& text, const String& section, const String& key, String& value);

// The first `key` line of `section` made "key=value"; added as the section's
// first line when there is none, the section at the end when it is missing.
String WithIniValue(const String& text, const String& section, const String& key, const String& value);

// The text without the first `key` line of `section`.
String WithoutIniKey(const String& text, const String& section, const String& key);
