/*
 * Joins the list's text in memory, with prefixes tied at compile time to the skips its reader
 * uses.
 */
#include "setup/DistributionList.h"

// What fills the skipped characters; setup never looks at it.
static constexpr char kNamePrefix[] = "Name=";
static constexpr char kNTNamePrefix[] = "NTName=";
static_assert(sizeof kNamePrefix - 1 == kNameSkip, "line 1 is read from its 6th character");
static_assert(sizeof kNTNamePrefix - 1 == kNTNameSkip, "line 2 is read from its 8th character");

String ListText(const String& name, const String& ntName, const std::vector<String>& dirLines) {
    String text = kNamePrefix + name + "\r\n" + kNTNamePrefix + ntName + "\r\n[Directories]\r\n";
    for (const String& line : dirLines) text += line + "\r\n";
    // Fills the last line, which is never read: after two directory lines it has index 5, and
    // DirLinesEnd(6) stops there.
    return text + "[End]\r\n";
}
