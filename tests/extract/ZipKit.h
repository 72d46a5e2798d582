#pragma once
// Shared by the extraction, callback and joining tests: the component with
// its inner routines opened up, event recorders, a watcher that answers and
// records every message box of this process, and zip fixtures on disk.
#include <windows.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "ZipBuilder.h"
#include "ZipWriter.h"
#include "../../vcl/Forms.h"

class ZipUnderTest : public TZipBuilder {
public:
    ZipUnderTest() : TZipBuilder(nullptr) {}
    using TZipBuilder::AppendSlash;
    using TZipBuilder::Busy;
    using TZipBuilder::DiskNr;
    using TZipBuilder::GetPassword;
    using TZipBuilder::InFile;
    using TZipBuilder::LastDiskNr;
    using TZipBuilder::OutFile;
    using TZipBuilder::ReadSpan;
    using TZipBuilder::ReportWrites;
    using TZipBuilder::UnzParams;
    using TZipBuilder::ZCallback;
};

// One OnMessage call.
struct Seen {
    int code;
    std::string text;
    int errCode;  // the component's ErrCode while the event ran
    bool operator==(const Seen& o) const { return code == o.code && text == o.text && errCode == o.errCode; }
};

inline void RecordMessages(ZipUnderTest& zip, std::vector<Seen>& into) {
    zip.OnMessage = [&zip, &into](TObject* sender, int code, const String& text) {
        EXPECT_EQ(sender, &zip);
        into.push_back({code, text, zip.ErrCode()});
    };
}

// One OnProgress call, as text: "<kind> <name> <size>".
inline void RecordProgress(ZipUnderTest& zip, std::vector<std::string>& into) {
    static const char* kinds[] = {"begin", "advance", "end", "files", "bytes"};
    zip.OnProgress = [&zip, &into](TObject* sender, ProgressType kind, const String& name, long size) {
        EXPECT_EQ(sender, &zip);
        into.push_back(std::string(kinds[kind]) + " " + name + " " + std::to_string(size));
    };
}

// Answers every message box of this process from a second thread after
// reading it.
class BoxWatcher {
public:
    explicit BoxWatcher(std::string answer = "OK") : answer_(std::move(answer)), thread_([this] { Run(); }) {}
    ~BoxWatcher() {
        stop_ = true;
        thread_.join();
    }
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    std::vector<std::string> Texts() {
        std::lock_guard<std::mutex> lock(mutex_);
        return texts_;
    }

private:
    void Run() {
        DWORD pid = GetCurrentProcessId();
        while (!stop_) {
            for (HWND h : ts::MessageBoxes(pid)) {
                if (answered_.count(h)) continue;
                ts::MessageBoxInfo info = ts::ReadMessageBox(h);
                if (info.buttons.empty()) continue;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    texts_.push_back(info.Text());
                }
                ts::PressButton(h, answer_);
                answered_.insert(h);
            }
            Sleep(15);
        }
    }

    std::string answer_;
    std::mutex mutex_;
    std::vector<std::string> texts_;
    std::set<HWND> answered_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

namespace kit {

inline std::string Str(const zipwrite::Bytes& b) { return std::string(b.begin(), b.end()); }

inline std::string Text(size_t n, char seed) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>(seed + (i * 7 + i / 13) % 26);
    return s;
}

// Three entries, one in a folder, one deflated, enough data to cross volumes.
inline zipwrite::Archive ThreeFiles() {
    zipwrite::Archive a;
    a.entries.push_back(zipwrite::file("docs/readme.txt", Text(3000, 'a')));
    a.entries.push_back(zipwrite::file("raw.bin", Text(5000, 'b'), zipwrite::kStored));
    a.entries.push_back(zipwrite::file("last.txt", Text(2000, 'c'), zipwrite::kStored));
    a.comment = std::string(40, 'k');
    return a;
}

// The one-volume archive a joined set must equal, with the end record's
// entries-on-this-disk as the set's last volume gave it.
inline std::string JoinedBytes(const zipwrite::Archive& a, const std::vector<zipwrite::Bytes>& volumes) {
    zipwrite::Layout layout;
    zipwrite::Bytes b = zipwrite::build(a, &layout);
    const zipwrite::Bytes& last = volumes.back();
    size_t lastEnd = last.size() - ZipEndSize - a.comment.size();
    size_t at = static_cast<size_t>(layout.endRecord.offset);
    b[at + 8] = last[lastEnd + 8];
    b[at + 9] = last[lastEnd + 9];
    return Str(b);
}

// Files of a folder whose names start with prefix.
inline std::vector<std::string> FilesLike(const std::string& dir, const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "\\" + pattern).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do names.push_back(fd.cFileName);
    while (FindNextFileA(h, &fd));
    FindClose(h);
    return names;
}

inline FILETIME WriteTime(const std::string& path) {
    FILETIME t{};
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        GetFileTime(h, nullptr, nullptr, &t);
        CloseHandle(h);
    }
    return t;
}

// Sets a file's modification time to a local DOS time (2-second steps).
inline void SetWriteTime(const std::string& path, WORD dosDate, WORD dosTime) {
    FILETIME local, utc;
    DosDateTimeToFileTime(dosDate, dosTime, &local);
    LocalFileTimeToFileTime(&local, &utc);
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    SetFileTime(h, nullptr, nullptr, &utc);
    CloseHandle(h);
}

}  // namespace kit
