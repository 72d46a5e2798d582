/*
 * Splits the raw command line once, in the constructor; later lookups only read the stored
 * arguments.
 */
#include "launcher/CommandLine.h"

static bool separator(char c) {
    // Without the cast, a signed char from 0x80 up would be negative and split a path at an
    // accented letter.
    return static_cast<unsigned char>(c) <= ' ';
}

CommandLine::CommandLine(const char* p) {
    if (!p) return;
    for (;;) {
        for (;;) {
            while (*p && separator(*p)) ++p;
            if (p[0] == '"' && p[1] == '"')
                p += 2;
            else
                break;
        }
        if (!*p) return;
        String arg;
        while (*p && !separator(*p)) {
            if (*p != '"') {
                arg += *p++;
                continue;
            }
            // Quotes may open inside an argument: a"b c"d becomes ab cd.
            ++p;
            while (*p && *p != '"') arg += *p++;
            if (*p) ++p;
        }
        args_.push_back(arg);
    }
}

String CommandLine::ParamStr(int index) const {
    if (index < 0 || index >= static_cast<int>(args_.size())) return String();
    return args_[index];
}

String ModeArgument(const String& arg) {
    String mode = arg.substr(0, 2);
    for (char& c : mode)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return mode;
}
