#pragma once
#include <vector>
#include "vcl/System.h"

// The program's arguments, split by our own rules rather than the C
// runtime's: blanks and control characters separate; a double quote opens a
// stretch (blanks included) that runs to the next quote or the end, and the
// quotes are dropped; a pair of quotes where an argument would begin is
// skipped. Argument 0 is the program's own path.
class CommandLine {
public:
    explicit CommandLine(const char* text);
    // Arguments after the program's own path.
    int ParamCount() const { return args_.empty() ? 0 : static_cast<int>(args_.size()) - 1; }
    // "" past the end.
    String ParamStr(int index) const;

private:
    std::vector<String> args_;
};

// The first two characters of an argument, with A-Z lower-cased and every
// other character kept.
String ModeArgument(const String& arg);
