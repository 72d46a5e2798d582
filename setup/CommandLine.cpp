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
        // Quotes may open inside a word, so /LOG="C:\my logs\a.txt" stays one word; a lone pair of
        // quotes gives an empty one.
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
        // Cut from the word as typed, not from the lower-cased name, so the path keeps its case; 5
        // is the length of "/LOG=".
        options.logPath = word.size() > 5 ? word.substr(5) : String();
        return true;
    }
    return false;
}

// Where the arguments start: after the program's name. A quoted name is one
// word; an unquoted one ends at the shortest run that names this program.
static size_t argumentsStart(const String& line, OwnFileTest isOwnFile) {
    size_t start = 0;
    while (start < line.size() && isBlank(line[start])) ++start;
    if (start == line.size() || line[start] == '"' || !isOwnFile) return 0;
    for (size_t end = start; end <= line.size(); ++end)
        if ((end == line.size() || isBlank(line[end])) && end > start && isOwnFile(line.substr(start, end - start)))
            return end;
    return 0;
}

SetupOptions ParseCommandLine(const String& commandLine, OwnFileTest isOwnFile) {
    SetupOptions options;
    const size_t cut = argumentsStart(commandLine, isOwnFile);
    std::vector<String> all = words(commandLine.substr(cut));
    // Without a name found, the first word is the program's.
    for (size_t i = cut ? 0 : 1; i < all.size(); ++i)
        if (!take(all[i], options) && options.badSwitch.empty()) options.badSwitch = all[i].empty() ? "\"\"" : all[i];
    return options;
}
