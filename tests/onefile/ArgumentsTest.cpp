// The command line the one-file program hands on to setup.exe.
#include "setup/onefile/Arguments.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// `line` is a whole command line including the program's name, `want` the text handed on, and
// `silent` whether the one-file program itself must stay quiet.
struct Case {
    const char* line;
    const char* want;
    bool silent;
};

TEST(Arguments, PassedOnAsSetupReadsThem) {
    // The program's name is dropped, with anything stuck to its closing quote, so "get.exe"/S
    // hands on nothing. Runs of blanks become one, and quotes stay only around an argument that is
    // empty or has blanks. A relative log path gets the work folder in front: x.log becomes
    // D:\work\x.log.
    const Case cases[] = {
        {"onefile.exe", "", false},
        {"\"C:\\Down loads\\Get Ribbons.exe\"", "", false},
        {"\"C:\\Down loads\\Get Ribbons.exe\" /S /ACTIVATE", "/S /ACTIVATE", true},
        {"get.exe -s", "-s", true},
        {"get.exe /silent", "/silent", false},
        {"get.exe   /S\t/bogus  ", "/S /bogus", true},
        {"get.exe \"\"", "\"\"", false},
        {"\"get.exe\"/S", "", false},
        {"get.exe /LOG", "/LOG", false},
        {"get.exe /LOG=C:\\logs\\x.log", "/LOG=C:\\logs\\x.log", false},
        {"get.exe /LOG=\\\\server\\share\\x.log", "/LOG=\\\\server\\share\\x.log", false},
        {"get.exe /log=x.log /S", "/log=D:\\work\\x.log /S", true},
        {"get.exe \"/LOG=my logs\\x.log\"", "\"/LOG=D:\\work\\my logs\\x.log\"", false},
        {"get.exe /LOG=\"my logs\\x.log\"", "\"/LOG=D:\\work\\my logs\\x.log\"", false},
        {"get.exe \"/ACTIVATE\" \"a b\"", "/ACTIVATE \"a b\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        char out[256];
        const onefile::Forwarded f = onefile::forwardArguments(c.line, "D:\\work", out, sizeof out);
        EXPECT_TRUE(f.fits);
        EXPECT_EQ(std::string(out), c.want);
        EXPECT_EQ(f.silent, c.silent);
    }
}

TEST(Arguments, RelativeLogInAFolderWithBlanksIsQuoted) {
    char out[256];
    // The folder already ends in a backslash, so no second one may be added.
    onefile::forwardArguments("get.exe /LOG=x.log", "C:\\My Documents\\", out, sizeof out);
    EXPECT_EQ(std::string(out), "\"/LOG=C:\\My Documents\\x.log\"");
}

TEST(Arguments, TooLongForTheBufferIsSaidAndGivesNothing) {
    // "/ACTIVATE /S" needs 12 characters and the closing zero, more than these 8 bytes.
    char out[8];
    const onefile::Forwarded f = onefile::forwardArguments("get.exe /ACTIVATE /S", "C:\\", out, sizeof out);
    EXPECT_FALSE(f.fits);
    EXPECT_EQ(std::string(out), "");
    EXPECT_TRUE(f.silent) << "a box must not show when /S was asked for";
    // The result would take about 2,000 characters and `big` has room for 4,096, so this refusal
    // does not come from the size of the output buffer.
    const std::string huge = "get.exe /LOG=" + std::string(2000, 'x');
    char big[4096];
    EXPECT_FALSE(onefile::forwardArguments(huge.c_str(), "C:\\", big, sizeof big).fits);
}

}  // namespace
