// Numbered messages: the string table, the exception and the two reports.
#include <gtest/gtest.h>

#include "vcl/Forms.h"
#include "tests/archive/Fixtures.h"
#include "tests/archive/TestZip.h"

namespace {

TEST(Messages, TheStringTableHoldsEveryText) {
    // The texts stand here as stored, with their placeholders unfilled; filling them is tested on
    // its own further down.
    struct Text {
        int id;
        const char* text;
    } table[] = {
        {10102, "Error - no zip file specified!"},
        {10103, "Requested memory not available"},
        {10105, "Copying: "},
        {10201, "Seek error reading Zip archive!"},
        {10202, "Unknown error in List() function"},
        {10203, "Warning - Error in zip structure!"},
        {10204, "Warning - Garbage at the end of the zipfile!"},
        {10151, "Error - no extract password given"},
        {10501, "Fatal Error in UnzDLL.DLL: abort exception"},
        {10502, "Warning - Unattended Extract: possible not all files extracted"},
        {10701, "UNZDLL Loaded!"},
        {10702, "UnzDllExec function not found in UNZDLL.DLL!"},
        {10703, "GetUnzDllVersion function not found in UNZDLL.DLL!"},
        {10704, "UNZDLL.DLL not found!"},
        {11001, "Input file does not exist"},
        {11002, "Zip file could not be opened"},
        {11003, "Not a valid drive: %s"},
        {11004, "Drive %s is NOT defined"},
        {11006, "Not enough memory to display MsgBox"},
        {11007, "User canceled operation"},
        {11008, "Seek error in input file"},
        {11009, "Creation of output file failed"},
        {11011, "Error while reading the End Of Central Directory"},
        {11012, "Error while reading a local header"},
        {11013, "Error while reading a central header"},
        {11014, "A local header signature is wrong"},
        {11015, "A central header signature is wrong"},
        {11016, "Error while reading a local file name"},
        {11017, "Error while reading a central file name"},
        {11018, "Error while reading a local extra field"},
        {11019, "Error while reading a central extra field"},
        {11020, "Error while reading/writing a data descriptor area"},
        {11021, "Error while reading zipped data"},
        {11022, "Error while reading a file comment"},
        {11023, "Error while reading the archive comment"},
        {11024, "UnKnown error in function ReadSpan() or WriteSpan()"},
        {11025, "Unattended disk spanning not implemented"},
        {11026, "A local header not found in internal structure"},
        {11027, "Temporary file could not be created"},
        {11028, "Error while writing a local header"},
        {11029, "Error while writing a central header"},
        {11030, "Error while writing the End Of Central Directory"},
        {11031, "Error while reading a Extended Local signature"},
        {11033, "Please insert last disk"},
        {11034, "Please insert disk volume %.1d of %.1d"},
        {11035, "\nin drive: %s"},
        {11036, "This archive is not a valid Zip archive"},
        {11037, "This is the first disk in a backup set,\nplease insert the last disk of this set"},
        {11038, "This is the %dth disk in a backup set,\nplease insert the last disk of this set"},
        {11043, "Seek error while skipping a EOC structure"},
        {11045, "This is the first file in a backup set,\nplease choose the last file of this set"},
    };
    // The default differs from every text in the table, so an id that is not found shows up as
    // "(default)", along with its number.
    for (const Text& t : table) EXPECT_EQ(TestZip::LoadZipStr(t.id, "(default)"), t.text) << t.id;
}

TEST(Messages, AMissingTextNamesItsId) {
    const char* fallback = "ZipMsg.res is probably not bound to executable\nMissing String ID is: 12345";
    // LoadZipStr hands back the caller's default, whereas the exception builds its own text naming
    // the id, so a message that cannot be found is still traceable.
    EXPECT_EQ(TestZip::LoadZipStr(12345, "given default"), "given default");
    EXPECT_EQ(MissingZipStr(12345), fallback);
    EXPECT_EQ(EZipBuilder(12345, true).Message, fallback);
    EXPECT_EQ(EZipBuilder(12345, 7).Message, fallback);  // not formatted
    EXPECT_EQ(EZipBuilder(12345, "arg").Message, fallback);
}

TEST(Messages, ExceptionsCarryTheirFormattedText) {
    struct Case {
        // The type of the second argument decides its meaning: a bool is the display flag, while a
        // number or a string fills the placeholder and leaves the display on. So 11038 with 3
        // gives "the 3th disk", but 11007 with false only turns the box off.
        EZipBuilder e;
        const char* text;
        int id;
        bool display;
    } cases[] = {
        {EZipBuilder(11038, 3), "This is the 3th disk in a backup set,\nplease insert the last disk of this set", 11038,
         true},
        {EZipBuilder(11004, "C:\\"), "Drive C:\\ is NOT defined", 11004, true},
        {EZipBuilder(11003, String("1:\\")), "Not a valid drive: 1:\\", 11003, true},
        {EZipBuilder(11007, false), "User canceled operation", 11007, false},
        {EZipBuilder(11036, true), "This archive is not a valid Zip archive", 11036, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.e.Message, c.text);
        EXPECT_EQ(c.e.ResId, c.id);
        EXPECT_EQ(c.e.DisplayMsg, c.display);
    }
}

TEST(Messages, FormatFillsItsPlaceholdersInOrder) {
    // The precision .1 asks for at least one digit, so 2 and 3 are printed without padding.
    EXPECT_EQ(ZipFormatMsg("Please insert disk volume %.1d of %.1d", 2, 3), "Please insert disk volume 2 of 3");
    EXPECT_EQ(ZipFormatMsg("\nin drive: %s", "A"), "\nin drive: A");
    // A doubled percent sign becomes one and uses up no argument; the 0 goes to %d.
    EXPECT_EQ(ZipFormatMsg("100%% of %d", 0), "100% of 0");
    EXPECT_EQ(ZipFormatMsg("%s and %s", "one"), "one and %s");  // no argument: left as it is
    // A conversion that is not known stays in the text and takes no argument, so -5 is still there
    // for %d.
    EXPECT_EQ(ZipFormatMsg("%x %d", -5), "%x -5");
}

TEST(Messages, ShowZipMessageRecordsShowsThenRaises) {
    TestZip zip;
    std::vector<Report> reports;
    RecordMessages(zip, reports);
    BoxWatcher boxes;
    // The second argument is added to the end of the stored text as it is, so the leading space
    // has to come from the caller.
    zip.ShowZipMessage(10203, " (extra)");
    EXPECT_EQ(zip.ErrCode(), 10203);
    EXPECT_EQ(zip.Message(), "Warning - Error in zip structure! (extra)");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].eventCode, 0);
    EXPECT_EQ(reports[0].text, zip.Message());
    // The opposite order to ShowExceptionError: here a handler can already read the new code from
    // the component.
    EXPECT_EQ(reports[0].errCodeSeen, 10203);  // set before the event
    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text(), zip.Message());
    EXPECT_EQ(shown[0].caption, Application->Title);
    EXPECT_EQ(shown[0].buttons, std::vector<std::string>{"OK"});
    // The box belongs to the application's window and carries the application's title.
    EXPECT_EQ(boxes.Owners(), std::vector<HWND>{Application->Handle()});
}

TEST(Messages, ShowExceptionErrorRaisesBeforeRecording) {
    // A box needs both the display flag and an attended component, so only the first of the four
    // combinations shows one. The event comes in all four.
    struct Case {
        bool display;
        bool unattended;
        size_t boxes;
    } cases[] = {{true, false, 1}, {false, false, 0}, {true, true, 0}, {false, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display * 2 + c.unattended);
        TestZip zip;
        zip.Unattended = true;
        // Puts 10204 in ErrCode, so the test can tell an old code from a new one inside the event.
        // It runs unattended so that no box opens here.
        zip.ShowZipMessage(10204, "");  // the previous report
        zip.Unattended = c.unattended;
        std::vector<Report> reports;
        // Attached after the earlier report, so exactly one report is expected.
        RecordMessages(zip, reports);
        BoxWatcher watcher;
        zip.ShowExceptionError(EZipBuilder(11036, c.display));
        // Holds the text once or not at all, depending on the number of boxes expected.
        EXPECT_EQ(watcher.Texts(), std::vector<std::string>(c.boxes, "This archive is not a valid Zip archive"));
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].eventCode, 0);
        EXPECT_EQ(reports[0].text, "This archive is not a valid Zip archive");
        // A handler that reads ErrCode during this event gets the code of the previous report; the
        // new one can be read only after the call returns.
        EXPECT_EQ(reports[0].errCodeSeen, 10204);  // still the old one
        EXPECT_EQ(zip.ErrCode(), 11036);
        EXPECT_EQ(zip.Message(), "This archive is not a valid Zip archive");
    }
}

TEST(Messages, UnattendedShowsNoBoxButStillReports) {
    TestZip zip;
    zip.Unattended = true;
    std::vector<Report> reports;
    RecordMessages(zip, reports);
    BoxWatcher boxes;
    zip.ShowZipMessage(10203, "");
    // Switched on between the two reports, so the second one shows that Unattended outweighs both.
    zip.Verbose = zip.Trace = true;  // neither brings a box back
    zip.ShowZipMessage(10204, "");
    EXPECT_TRUE(boxes.Boxes().empty());
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].text, "Warning - Garbage at the end of the zipfile!");
    // ErrCode is kept up to date without any box, so an unattended caller can go by it alone.
    EXPECT_EQ(zip.ErrCode(), 10204);
}

}  // namespace
