#pragma once
// Settings files of the system (system.ini, wininit.ini) edited as text, so
// that every line but the one changed keeps its bytes: the profile functions
// would rewrite the whole file ("key = value" made "key=value", blank lines
// dropped, repeated keys merged). Lines are read as those functions read
// them: a section starts at a line whose first non-blank character is "[",
// its name up to "]"; "key=value" lines belong to the section above them;
// names and keys compare without regard to case. No windows.h.
#include "vcl/System.h"

// Adds `line` as the first line of `section`; the section is added at the
// end when the text has none.
void AddLineToSection(String& text, const String& section, const String& line);

// The value of the first `key` line of `section`, without the blanks around
// it (and a pair of quotes around it); false when there is none.
bool FindIniValue(const String& text, const String& section, const String& key, String& value);

// Makes the first `key` line of `section` "key=value"; adds it as the
// section's first line when there is none, the section at the end when it
// is missing.
void SetIniValue(String& text, const String& section, const String& key, const String& value);

// Removes the first `key` line of `section`, if there is one.
void RemoveIniKey(String& text, const String& section, const String& key);
