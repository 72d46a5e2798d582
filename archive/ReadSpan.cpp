// Joining a spanned archive into one temporary archive before extraction:
// the work file, finding the last volume, and the component's side of the
// copy (volumes through the disk checks, the joined file, the events).
#include "archive/ZipBuilder.h"
#include "archive/PathParts.h"

#include <new>

#include "base/FileSource.h"
#include "vcl/Forms.h"
#include "archive/SpanJoin.h"
#include "archive/ZipMsg.h"

namespace {

// The volume number a numbered file name ends in before its extension; 0
// when those three characters are not a number.
int VolumeNumber(const String& name) {
    size_t ext = ExtensionStart(name);
    if (ext < 3) return 0;
    int n = 0;
    for (size_t i = ext - 3; i < ext; ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

uint32_t FileDosTime(HANDLE file) {
    FILETIME written, local;
    WORD date = 0, time = 0;
    if (!GetFileTime(file, nullptr, nullptr, &written) || !FileTimeToLocalFileTime(&written, &local) ||
        !FileTimeToDosDateTime(&local, &date, &time))
        return 0;
    return static_cast<uint32_t>(date) << 16 | time;
}

void SetFileDosTime(HANDLE file, uint32_t dos) {
    FILETIME local, written;
    if (DosDateTimeToFileTime(static_cast<WORD>(dos >> 16), static_cast<WORD>(dos), &local) &&
        LocalFileTimeToFileTime(&local, &written))
        SetFileTime(file, nullptr, nullptr, &written);
}

}  // namespace

// The volumes come through the disk checks, the joined file is OutFile.
// Copies move in chunks of the joining's 8 KiB buffer; the file system sees
// blocks of up to IoBlock, since a system call per 8 KiB is what a join would
// spend its time on. Each buffered write keeps its message id and its
// progress report until its bytes are on disk: a failure is reported under
// the id of the write whose bytes failed, and progress counts written bytes
// only. Every entry starts with an empty buffer, so an entry's reports still
// come between its own beginning and the next one's.
class TZipBuilder::JoinHooks : public JoinIO {
public:
    explicit JoinHooks(TZipBuilder& zip) : zip_(zip), raw_(zip.InFile), in_(raw_, IoBlock) {
        pending_.reserve(IoBlock);
    }

    ByteSource& In() override { return in_; }
    int DiskNr() const override { return zip_.DiskNr; }
    void GetNewDisk(int n) override {
        zip_.GetNewDisk(n);
        in_.Reset();
    }
    bool Write(const void* data, size_t len, int id) override {
        if (pending_.size() + len > IoBlock) Flush();
        const auto* bytes = static_cast<const uint8_t*>(data);
        pending_.insert(pending_.end(), bytes, bytes + len);
        writes_.push_back({pending_.size(), len, id, zip_.ReportWrites});
        outPos_ += len;
        return true;
    }
    // Writes what is pending and reports it; throws the id of the first
    // write whose bytes did not all reach the file.
    void Flush() {
        size_t done = 0;
        while (done < pending_.size()) {
            DWORD n = 0;
            const DWORD want = static_cast<DWORD>(pending_.size() - done);
            const bool ok = zip_.Disks->Write(zip_.OutFile.Get(), pending_.data() + done, want, n);
            done += n;
            if (!ok || n == 0) break;
        }
        for (const PendingWrite& w : writes_) {
            if (w.end > done) {
                const int id = w.id;
                pending_.clear();
                writes_.clear();
                throw ZipFormatError(id);
            }
            if (w.report) Progress(ProgAdvance, "", static_cast<long>(w.len));
        }
        pending_.clear();
        writes_.clear();
    }
    uint64_t OutPosition() override { return outPos_; }
    void SetReportWrites(bool on) override { zip_.ReportWrites = on; }
    void TotalFiles(long count) override { Progress(ProgTotalFiles, "", count); }
    void TotalBytes(long count) override { Progress(ProgTotalBytes, "", count); }
    void FileBegin(const String& name, long size) override {
        Flush();
        Progress(ProgFileBegin, name, size);
    }
    void Copying(const String& name) override {
        Flush();
        // To the event only: no box, ErrCode and Message stay.
        if (zip_.OnMessage) zip_.OnMessage(&zip_, 0, LoadZipStr(ZM_Copying, "Copying: ") + name);
    }

private:
    static constexpr size_t IoBlock = 1 << 20;

    struct PendingWrite {
        size_t end;  // offset in pending_ just past its bytes
        size_t len;
        int id;
        bool report;  // ReportWrites was on when it was made
    };

    void Progress(ProgressType kind, const String& name, long size) {
        if (zip_.OnProgress) zip_.OnProgress(&zip_, kind, name, size);
    }

    TZipBuilder& zip_;
    FileSource raw_;
    BufferedSource in_;
    std::vector<uint8_t> pending_;
    std::vector<PendingWrite> writes_;
    uint64_t outPos_ = 0;
};

namespace {

// Whatever way ReadSpan ends: files closed, a joined file that failed is
// removed, the component idle again.
class JoinCleanup {
public:
    JoinCleanup(FileHandle& in, FileHandle& out, const uint32_t& date, bool& busy, bool& reportWrites, String& outName)
        : in_(in), out_(out), date_(date), busy_(busy), reportWrites_(reportWrites), outName_(outName) {}
    ~JoinCleanup() {
        in_.Close();
        if (out_.IsOpen()) {
            if (date_ != 0) SetFileDosTime(out_.Get(), date_);
            out_.Close();
            if (!succeeded) {
                DeleteFileA(outName_.c_str());
                outName_.clear();
            }
        }
        reportWrites_ = false;
        busy_ = false;
        if (Screen) Screen->SetCursor(crDefault);
    }
    JoinCleanup(const JoinCleanup&) = delete;
    JoinCleanup& operator=(const JoinCleanup&) = delete;
    bool succeeded = false;

private:
    FileHandle& in_;
    FileHandle& out_;
    const uint32_t& date_;
    bool& busy_;
    bool& reportWrites_;
    String& outName_;
};

}  // namespace

int TZipBuilder::ReadSpan(const String& readName, String& outName) {
    Busy = true;
    DriveRoot = DrivePart(readName) + "\\";
    DiskNr = -1;
    ForceDiskPrompt = false;
    ReportWrites = false;
    WorkFileName = readName;
    InFile.Close();
    SpanFileDate = 0;
    if (Screen) Screen->SetCursor(crHourGlass);
    JoinCleanup cleanup(InFile, OutFile, SpanFileDate, Busy, ReportWrites, outName);
    int result = 0;
    try {
        char temp[MAX_PATH];
        if (!GetTempFileNameA(outName.c_str(), "zip", 0, temp)) throw EZipBuilder(ZM_NoTempFile, true);
        DeleteFileA(temp);
        outName = temp;
        outName = outName.substr(0, ExtensionStart(outName)) + ".zip";
        OutFile.Reset(
            CreateFileA(outName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!OutFile.IsOpen()) throw EZipBuilder(ZM_NoOutFile, true);

        ZipEndOfCentral end;
        for (;;) {
            int driveType = CheckForDisk();
            ForceDiskPrompt = true;
            if (CheckIfLastDisk(end, false)) break;
            InFile.Close();
            if (IsFixedOrRemote(driveType)) {
                int n = VolumeNumber(WorkFileName);
                if (n != 1) throw EZipBuilder(ZM_NthDiskOfSet, n);
                throw EZipBuilder(ZM_FirstDiskOfSet, true);
            }
        }
        SpanFileDate = FileDosTime(InFile.Get());
        LastDiskNr = end.thisDisk;
        // The volume open now is the last one; the joining compares with it.
        DiskNr = end.thisDisk;
        JoinHooks hooks(*this);
        JoinSpannedSet(hooks, end);
        hooks.Flush();
    } catch (const EZipBuilder& e) {
        ShowExceptionError(e);
        result = -7;
    } catch (const ZipFormatError& e) {
        ShowExceptionError(EZipBuilder(e.Id, true));
        result = -7;
    } catch (const std::bad_alloc&) {
        ShowZipMessage(ZM_NoMemory, "");
        result = -8;
    } catch (...) {
        ShowZipMessage(ZM_SpanUnknownError, "");
        result = -9;
    }
    if (OnProgress) OnProgress(this, ProgBatchEnd, "", 0);
    cleanup.succeeded = result == 0;
    return result;
}
