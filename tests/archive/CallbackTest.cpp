// The library callback, called as the library calls it, with records made here.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "tests/archive/Fixtures.h"
#include "tests/archive/TestZip.h"
#include "unzdll/include/UnzRecords.h"

namespace {

// Calls the static ZCallback directly with hand-filled ZCallBackStruct records. The callback finds
// its component through Caller, turns the action into OnProgress or OnMessage events and into
// ErrCode and Message, and returns 1 if Cancel is set by the time it ends, else 0. CallbackZip
// opens FErrCode and FMessage so that a test can preload them and tell a report that left them
// alone from one that wrote them.
class CallbackZip : public TestZip {
public:
    using TZipBuilder::FErrCode;
    using TZipBuilder::FMessage;
};

struct Record {
    // The struct is zeroed first, so every field without a parameter reads as 0. The text is
    // copied with its ending zero when that fits; a text as long as the field or longer is cut to
    // fill it and then has no zero.
    explicit Record(void* caller, int32_t action, int32_t error = 0, int32_t size = 0, const std::string& text = "") {
        std::memset(&r, 0, sizeof r);
        r.Caller = caller;
        r.ActionCode = action;
        r.ErrorCode = error;
        r.Size = size;
        std::memcpy(r.Text, text.c_str(), std::min(text.size() + 1, sizeof r.Text));
    }
    ZCallBackStruct r;
};

// Expected results of one record. The progress lines apply only while OnProgress is assigned; the
// other expectations hold with and without it.
struct Case {
    const char* what;
    int32_t action, error, size;
    std::string text;
    std::vector<std::string> progress;  // with OnProgress assigned
    int errCode;                        // ErrCode afterwards (77 before)
    std::string message;                // Message afterwards ("before" before)
    std::vector<Report> events;
};

// ErrCode takes the low byte of the code as a signed number, while the event keeps the full code:
// 511 is 0x1FF, low byte 0xFF, so -1; 384 is 0x180, low byte 0x80, so -128; 0x107 gives 7. Code 0
// is a plain note and leaves ErrCode at 77. Slashes become backslashes, and trailing blanks and
// controls are cut, but the cut stops at \xA0.
TEST(Callback, ReportsBecomeEvents) {
    std::vector<Case> cases = {
        {"file begins", ActFileBegin, 0, 1234, "dir/sub/name.txt", {"begin dir\\sub\\name.txt 1234"}, 77, "before", {}},
        {"progress", ActProgress, 0, 4096, "ignored", {"advance  4096"}, 77, "before", {}},
        {"batch end with a size", ActBatchEnd, 0, 999, "", {"end  0"}, 77, "before", {}},
        {"total files", ActTotalFiles, 0, 7, "", {"files  7"}, 77, "before", {}},
        {"total bytes", ActTotalBytes, 0, 123456, "", {"bytes  123456"}, 77, "before", {}},
        {"note", ActMessage, 0, 5, "note/one", {}, 77, "note\\one", {{0, "note\\one", 77}}},
        {"code 511", ActMessage, 511, 0, "bad", {}, -1, "bad", {{511, "bad", -1}}},
        {"code 384", ActMessage, 384, 0, "worse", {}, -128, "worse", {{384, "worse", -128}}},
        {"negative code", ActMessage, -3, 0, "minus", {}, -3, "minus", {{-3, "minus", -3}}},
        {"code 7 in the low byte", ActMessage, 0x107, 0, "seven", {}, 7, "seven", {{0x107, "seven", 7}}},
        {"trailing blanks and controls",
         ActMessage,
         2,
         0,
         "end \xA0 \t\r\n\x01 ",
         {},
         2,
         "end \xA0",
         {{2, "end \xA0", 2}}},
        {"no report", ActNone, 9, 9, "x", {}, 77, "before", {}},
        {"action 7", 7, 9, 9, "x", {}, 77, "before", {}},
        {"negative action", -4, 9, 9, "x", {}, 77, "before", {}},
    };
    for (bool withProgress : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (withProgress ? "" : ", OnProgress unassigned"));
            CallbackZip zip;
            // Neither value is a default, so an action that must be ignored can be seen to have
            // left both untouched.
            zip.FErrCode = 77;
            zip.FMessage = "before";
            std::vector<std::string> progress;
            if (withProgress) RecordProgress(zip, progress);
            std::vector<Report> events;
            RecordMessages(zip, events);
            Record rec(&zip, c.action, c.error, c.size, c.text);
            EXPECT_EQ(CallbackZip::ZCallback(&rec.r), 0);
            EXPECT_EQ(progress, withProgress ? c.progress : std::vector<std::string>{});
            EXPECT_EQ(zip.ErrCode(), c.errCode);
            EXPECT_EQ(zip.Message(), c.message);
            EXPECT_EQ(events, c.events);
        }
    }
}

TEST(Callback, FindsItsComponentThroughCaller) {
    CallbackZip one, two;
    std::vector<Report> first, second;
    RecordMessages(one, first);
    RecordMessages(two, second);
    Record rec(&two, ActMessage, 1, 0, "for two");
    CallbackZip::ZCallback(&rec.r);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, (std::vector<Report>{{1, "for two", 1}}));
    EXPECT_EQ(one.Message(), "");
}

// If the reader ran past the field, the 'z' bytes behind it would turn up in Message and the
// comparison would fail.
TEST(Callback, TextIsReadWithinTheRecord) {
    CallbackZip zip;
    // The record's text fills its room without a zero; more text follows.
    std::vector<char> memory(sizeof(ZCallBackStruct) + 64, 'z');
    // Stops such an overrun inside the vector, so it shows as a wrong text and not as a read of
    // foreign memory.
    memory.back() = '\0';
    auto* rec = reinterpret_cast<ZCallBackStruct*>(memory.data());
    // Clears only the fields in front of Text; the filler after the record has to stay non-zero.
    std::memset(rec, 0, offsetof(ZCallBackStruct, Text));
    rec->Caller = &zip;
    rec->ActionCode = ActMessage;
    std::memset(rec->Text, 'a', sizeof rec->Text);
    CallbackZip::ZCallback(rec);
    EXPECT_EQ(zip.Message(), std::string(sizeof rec->Text, 'a'));
}

// A window procedure has no parameter for the test's own data, so the component is passed here. It
// must be set before the message is posted.
CallbackZip* cancelTarget;

LRESULT CALLBACK CancelOnMessage(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_APP + 1) cancelTarget->Cancel = true;
    return DefWindowProcA(h, msg, w, l);
}

TEST(Callback, CancelIsReadLast) {
    // Set by the progress handler of this very call.
    CallbackZip zip;
    zip.OnProgress = [&zip](TObject*, ProgressType, const String&, long) { zip.Cancel = true; };
    Record rec(&zip, ActProgress, 0, 1);
    EXPECT_EQ(CallbackZip::ZCallback(&rec.r), 1);

    // Set by a window message handled while the callback processes messages.
    CallbackZip other;
    cancelTarget = &other;
    WNDCLASSA wc{};
    wc.lpfnWndProc = CancelOnMessage;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "CancelOnMessage";
    RegisterClassA(&wc);
    HWND window = CreateWindowA("CancelOnMessage", "", 0, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(window);
    // Posted, not sent: the message waits in this thread's queue until the callback handles
    // messages. SendMessage would set Cancel before the callback had even started.
    PostMessageA(window, WM_APP + 1, 0, 0);
    // ActNone raises no event, so only the window message can have set Cancel.
    Record none(&other, ActNone);
    EXPECT_EQ(CallbackZip::ZCallback(&none.r), 1);
    DestroyWindow(window);

    // Nothing asked: go on.
    CallbackZip idle;
    Record plain(&idle, ActNone);
    EXPECT_EQ(CallbackZip::ZCallback(&plain.r), 0);
}

TEST(Callback, LibraryMessagesShowNoBox) {
    BoxWatcher boxes;
    CallbackZip zip;
    // Boxes must be allowed here, or their absence would prove nothing.
    zip.Unattended = false;
    for (int code : {0, 1, 511}) {
        Record rec(&zip, ActMessage, code, 0, "library says");
        CallbackZip::ZCallback(&rec.r);
    }
    // Leaves time for a late box to be noticed before the texts are read.
    Sleep(200);
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(zip.Message(), "library says");
}

// This differs from the reports made while loading, where a handler's exception is swallowed. The
// exception keeps its type on the way out.
TEST(Callback, HandlerExceptionLeavesADirectCall) {
    // Outside a library call nothing can stop it: it goes to the caller.
    CallbackZip zip;
    zip.OnProgress = [](TObject*, ProgressType, const String&, long) { throw std::runtime_error("handler"); };
    Record rec(&zip, ActProgress, 0, 1);
    EXPECT_THROW(CallbackZip::ZCallback(&rec.r), std::runtime_error);
}

}  // namespace
