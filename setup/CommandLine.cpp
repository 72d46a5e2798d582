#include "setup/CommandLine.h"
#include <vector>
#include "setup/SetupNames.h"

const char kAcceptedSwitches[] = "/S, /LOG[=path], /ACTIVATE, /UNINSTALL";

static bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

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

// One switch into `options`; false when it is not one of ours.
static bool take(const String& word, SetupOptions& options) {
    if (word.size() < 2 || (word[0] != '/' && word[0] != '-')) return false;
    String name = LowerCase(word.substr(1));
    if (name == "s") return options.silent = true;
    if (name == "activate") return options.activate = true;
    if (name == "uninstall") return options.uninstall = true;
    if (name == "log" || name.compare(0, 4, "log=") == 0) {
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
