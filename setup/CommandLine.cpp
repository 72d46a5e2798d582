#include "CommandLine.h"
#include <vector>

const char kAcceptedSwitches[] = "/S, /LOG[=path], /ACTIVATE, /UNINSTALL";

static bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Splits at blanks outside quotes; quotes are dropped.
static std::vector<String> words(const String& line) {
    std::vector<String> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i == line.size()) break;
        String word;
        bool quoted = false;
        for (; i < line.size() && (quoted || !isBlank(line[i])); ++i) {
            if (line[i] == '"')
                quoted = !quoted;
            else
                word += line[i];
        }
        out.push_back(word);
    }
    return out;
}

static String upper(String s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// One switch into `options`; false when it is not one of ours.
static bool take(const String& word, SetupOptions& options) {
    if (word.size() < 2 || (word[0] != '/' && word[0] != '-')) return false;
    String name = upper(word.substr(1));
    if (name == "S") return options.silent = true;
    if (name == "ACTIVATE") return options.activate = true;
    if (name == "UNINSTALL") return options.uninstall = true;
    if (name == "LOG" || name.compare(0, 4, "LOG=") == 0) {
        options.log = true;
        options.logPath = word.size() > 5 ? word.substr(5) : String();
        return true;
    }
    return false;
}

SetupOptions ParseCommandLine(const String& commandLine) {
    SetupOptions options;
    std::vector<String> all = words(commandLine);
    for (size_t i = 1; i < all.size(); ++i)
        if (!take(all[i], options) && options.badSwitch.empty()) options.badSwitch = all[i].empty() ? "\"\"" : all[i];
    return options;
}
