#pragma once
// The component with its inner state and routines opened up for tests,
// recorders of its events, and a watcher that reads and answers every message
// box our own process shows.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "archive/ZipBuilder.h"

class TestZip : public TZipBuilder {
public:
    TestZip() : TZipBuilder(nullptr) {}
    using TZipBuilder::AppendSlash;
    using TZipBuilder::CheckForDisk;
    using TZipBuilder::CheckIfLastDisk;
    using TZipBuilder::ConvertOem2Iso;
    using TZipBuilder::DiskFreeAndSize;
    using TZipBuilder::GetNewDisk;
    using TZipBuilder::GetPassword;
    using TZipBuilder::IsDiskPresent;
    using TZipBuilder::IsRightDisk;
    using TZipBuilder::LoadZipStr;
    using TZipBuilder::ReadSpan;
    using TZipBuilder::ReportWrites;
    using TZipBuilder::ShowExceptionError;
    using TZipBuilder::ShowZipMessage;
    using TZipBuilder::UnzDllExecEntry;
    using TZipBuilder::ZCallback;

    using TZipBuilder::Busy;
    using TZipBuilder::DiskFree;
    using TZipBuilder::DiskNr;
    using TZipBuilder::DiskSize;
    using TZipBuilder::DriveRoot;
    using TZipBuilder::ForceDiskPrompt;
    using TZipBuilder::InFile;
    using TZipBuilder::LastDiskNr;
    using TZipBuilder::LastHostSystem;
    using TZipBuilder::LastMadeByVersion;
    using TZipBuilder::OutFile;
    using TZipBuilder::ParentWindow;
    using TZipBuilder::RawFileSize;
    using TZipBuilder::SpanWriting;
    using TZipBuilder::UnzParams;
    using TZipBuilder::VolumeLabel;
    using TZipBuilder::WorkFileName;
    using TZipBuilder::ZipCommentRaw;
    using TZipBuilder::ZipEndOffset;
};

// One report as OnMessage saw it.
struct Report {
    int eventCode;  // the event's ErrCode argument
    std::string text;
    int errCodeSeen;  // the component's ErrCode while the event ran
    bool operator==(const Report& o) const {
        return eventCode == o.eventCode && text == o.text && errCodeSeen == o.errCodeSeen;
    }
};

inline void RecordMessages(TestZip& zip, std::vector<Report>& into) {
    zip.OnMessage = [&zip, &into](TObject* sender, int code, const String& text) {
        EXPECT_EQ(sender, &zip);
        into.push_back({code, text, zip.ErrCode()});
    };
}

// One OnProgress call, as text: "<kind> <name> <size>".
inline void RecordProgress(TestZip& zip, std::vector<std::string>& into) {
    static const char* kinds[] = {"begin", "advance", "end", "files", "bytes"};
    zip.OnProgress = [&zip, &into](TObject* sender, ProgressType kind, const String& name, long size) {
        EXPECT_EQ(sender, &zip);
        into.push_back(std::string(kinds[kind]) + " " + name + " " + std::to_string(size));
    };
}

// Answers every message box of this process from a second thread, reading
// it first. Answers are taken from the queue, then `fallback`.
class BoxWatcher {
public:
    explicit BoxWatcher(std::deque<std::string> answers = {}, std::string fallback = "OK")
        : answers_(std::move(answers)), fallback_(std::move(fallback)), thread_([this] { Run(); }) {}
    ~BoxWatcher() {
        stop_ = true;
        thread_.Join();
    }
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    std::vector<ts::MessageBoxInfo> Boxes() {
        std::lock_guard<ts::Mutex> lock(mutex_);
        return boxes_;
    }
    // The owner window of each box, read while it was up.
    std::vector<HWND> Owners() {
        std::lock_guard<ts::Mutex> lock(mutex_);
        return owners_;
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const auto& b : Boxes()) texts.push_back(b.Text());
        return texts;
    }

private:
    // Reads each box once and presses its answer until it has gone (a box
    // just being built may miss the first press).
    void Run() {
        DWORD pid = GetCurrentProcessId();
        while (!stop_) {
            for (HWND h : ts::MessageBoxes(pid)) {
                ts::MessageBoxInfo info = ts::ReadMessageBox(h);
                if (info.buttons.empty()) continue;
                if (!pending_.count(h)) {
                    std::lock_guard<ts::Mutex> lock(mutex_);
                    boxes_.push_back(info);
                    owners_.push_back(GetWindow(h, GW_OWNER));
                    pending_[h] = answers_.empty() ? fallback_ : answers_.front();
                    if (!answers_.empty()) answers_.pop_front();
                }
                Press(h, pending_[h]);
            }
            for (auto it = pending_.begin(); it != pending_.end();)
                it = IsWindow(it->first) ? std::next(it) : pending_.erase(it);
            Sleep(30);
        }
    }

    // A click as the dialog sees it, posted: BM_CLICK through SendMessage
    // takes seconds under Wine.
    static void Press(HWND box, const std::string& caption) {
        for (HWND c : ts::Children(box)) {
            std::string text = ts::WindowText(c);
            text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
            if (ts::ClassName(c) != "Button" || text != caption) continue;
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(c), BN_CLICKED), reinterpret_cast<LPARAM>(c));
            return;
        }
    }

    ts::Mutex mutex_;
    std::vector<ts::MessageBoxInfo> boxes_;
    std::vector<HWND> owners_;
    std::deque<std::string> answers_;
    std::string fallback_;
    std::map<HWND, std::string> pending_;  // boxes still up, with their answer
    std::atomic<bool> stop_{false};
    ts::Thread thread_;
};
