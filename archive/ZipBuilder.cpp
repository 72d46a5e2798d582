// The component object and its directory reader.
#include "archive/ZipBuilder.h"
#include "archive/PathParts.h"
#include "archive/Zip64End.h"

#include <cstdlib>
#include <new>

#include "base/FileSource.h"
#include "vcl/Forms.h"
#include "archive/ZipMsg.h"

TZipBuilder::TZipBuilder(TComponent* owner) : TComponent(owner), FSpecArgsList(std::make_unique<TStringList>()) {
    if (Application) ParentWindow = Application->Handle();
}

TZipBuilder::~TZipBuilder() {
    FreeZipDirEntryRecords();
}

// Setting the name reads the directory at once. When that reading fails, List clears the name
// again, so a caller can read it back empty; a file that does not exist keeps its name and gives
// an empty list.
void TZipBuilder::SetFileName(const String& name) {
    FZipFileName = name;
    if (!(ComponentState & csDesigning)) List();
}

void TZipBuilder::SetFSpecArgs(const TStrings& list) {
    FSpecArgsList->Assign(list);
}

void TZipBuilder::SetDLLDirectory(const String& dir) {
    if (dir == FDLLDirectory) return;
    String d = dir;
    // LibraryName adds "\\UNZDLL.DLL" itself, so one trailing backslash is dropped: "C:\Zip\" is
    // kept as "C:\Zip".
    if (!d.empty() && d.back() == '\\') d.pop_back();
    FDLLDirectory = d;
}

int TZipBuilder::GetCount() const {
    return FZipFileName.empty() ? 0 : static_cast<int>(FZipContents.size());
}

String TZipBuilder::GetZipComment() const {
    // Converts a copy: the raw bytes stay as read, and each call follows the CodePage and host
    // bytes in force at that moment.
    String text = ZipCommentRaw;
    ConvertOem2Iso(text);
    return text;
}

void TZipBuilder::FreeZipDirEntryRecords() {
    while (!FZipContents.empty()) FZipContents.pop_back();
}

void TZipBuilder::ConvertOem2Iso(String& text) const {
    bool oem = CodePage == cpOEM || (CodePage == cpAUTO && (LastHostSystem == 0 || LastHostSystem == 6 ||
                                                            (LastHostSystem == 11 && LastMadeByVersion == 50)));
    if (!oem) return;
    for (char& c : text) {
        if (c == '\0') break;
        if (static_cast<unsigned char>(c) & 0x80) OemToCharBuffA(&c, &c, 1);
    }
}

namespace {

// The volume number a "PKBACK# nnn" label names; 0 for any other label.
int LabelNumber(const String& label) {
    // "PKBACK# 002" gives 2, while "PKBACK# 0x2" gives 0 because strtol stops at the x. The match
    // also guarantees eight characters, so substr cannot throw.
    if (label.compare(0, 8, "PKBACK# ") != 0) return 0;
    String digits = label.substr(8, 3);
    char* end = nullptr;
    long n = std::strtol(digits.c_str(), &end, 10);
    return !digits.empty() && *end == '\0' ? static_cast<int>(n) : 0;
}

}  // namespace

// Connects the central directory loop to the component: volume changes,
// host bytes and name conversion.
class TZipBuilder::ListHooks : public CentralDirHooks {
public:
    ListHooks(TZipBuilder& zip, BufferedSource& src, int lastDisk) : zip_(zip), src_(src), lastDisk_(lastDisk) {}
    void ShortHeader() override {
        if (zip_.DiskNr >= lastDisk_) throw EZipBuilder(ZM_CentralReadError, true);
        zip_.GetNewDisk(zip_.DiskNr + 1);
        src_.Reset();
    }
    void HostBytes(uint8_t host, uint8_t madeBy) override {
        zip_.LastHostSystem = host;
        zip_.LastMadeByVersion = madeBy;
    }
    void Convert(String& text) override { zip_.ConvertOem2Iso(text); }
    // The ANSI code page's best fit, as the library reports such names.
    void ConvertUnicode(const uint16_t* wide, size_t length, String& text) override {
        const auto* w = reinterpret_cast<const wchar_t*>(wide);
        const int n = static_cast<int>(length);
        text.assign(n * 2, '\0');
        text.resize(n ? WideCharToMultiByte(CP_ACP, 0, w, n, &text[0], n * 2, nullptr, nullptr) : 0);
    }

private:
    TZipBuilder& zip_;
    BufferedSource& src_;
    int lastDisk_;
};

// On success InFile stays open for the caller and record is filled. With raise false, a failed
// open or search returns false and leaves record untouched.
bool TZipBuilder::CheckIfLastDisk(ZipEndOfCentral& record, bool raise) {
    ZipCommentRaw.clear();
    if (!InFile.OpenRead(WorkFileName)) {
        if (raise) throw EZipBuilder(ZM_NoInFile, true);
        ShowZipMessage(ZM_CannotOpen, "");
        return false;
    }
    int labelNr = LabelNumber(VolumeLabel);
    FileSource src(InFile);
    ZipEndSearch s;
    try {
        s = FindEndRecord(src);
    } catch (const ZipFormatError& e) {
        if (raise) throw EZipBuilder(e.Id, true);
        return false;
    } catch (const std::bad_alloc&) {
        if (raise) throw;
        return false;
    }
    RawFileSize = s.fileSize;
    ZipEndOffset = s.zipEndOffset;
    if (!s.found) {
        if (!raise) return false;
        // The most specific message wins: with no first volume found and the label "PKBACK# 002",
        // the user is told that this is disk 2 of a set.
        if (!s.firstVolume && labelNr != 0) throw EZipBuilder(ZM_NthDiskOfSet, labelNr);
        if (s.firstVolume && labelNr == 1) throw EZipBuilder(ZM_FirstDiskOfSet, true);
        if (s.firstVolume) throw EZipBuilder(ZM_FirstFileOfSet, true);
        throw EZipBuilder(ZM_NotAZip, true);
    }
    record = s.record;
    ZipCommentRaw = s.commentRaw;
    if (s.garbage) ShowZipMessage(ZM_GarbageAtEnd, "");
    return true;
}

void TZipBuilder::ReadDirectory() {
    WorkFileName = FZipFileName;
    DriveRoot = DrivePart(FullPath(WorkFileName)) + "\\";
    if (!IsDiskPresent()) throw EZipBuilder(ZM_DriveNotDefined, DriveRoot);
    ZipEndOfCentral record;
    CheckIfLastDisk(record, true);
    LastDiskNr = record.thisDisk;
    // The short-header test compares DiskNr with the last volume, so it must
    // name the volume actually open.
    DiskNr = record.thisDisk;
    FileSource raw(InFile);
    int64_t start = 0;
    DirectoryCount count{record.totalEntries, record.centralSize, false};
    if (record.thisDisk != record.centralDisk) {
        GetNewDisk(record.centralDisk);
        // The directory starts on an earlier volume: only the stated offset
        // can say where, since nothing on the last volume locates it.
        start = record.centralOffset;
    } else {
        const int64_t endRecordPos = ZipEndOffset - record.commentLength - zipfmt::kEndSize;
        const CentralExtent dir = LocateCentralDirectory(raw, endRecordPos, record);
        start = dir.foundStart;
        count = DirectoryCount{dir.totalEntries, dir.centralSize, dir.zip64};
        if (dir.statedOffset != static_cast<uint64_t>(start)) ShowZipMessage(ZM_WrongCentralStart, "");
    }
    BufferedSource src(raw);
    if (!src.seek(start)) throw EZipBuilder(ZM_ListSeekError, true);
    ListHooks hooks(*this, src, record.thisDisk);
    ReadCentralDirectory(src, count, FZipContents, hooks);
}

void TZipBuilder::List() {
    if (ComponentState & csDesigning) return;
    FreeZipDirEntryRecords();
    RawFileSize = 0;
    if (!FileExists(FZipFileName)) {
        if (OnDirUpdate) OnDirUpdate(this);
        return;
    }
    if (Screen) Screen->SetCursor(crHourGlass);
    try {
        ReadDirectory();
    } catch (...) {
        // Has to be called inside this handler, since it rethrows the current exception to learn
        // its type.
        ReportListFailure();
        FZipFileName.clear();
    }
    // The closing part, after every outcome: the file is free for writers again.
    if (Screen) Screen->SetCursor(crDefault);
    // Closed before OnDirUpdate fires, so that its handler can already open or replace the
    // archive.
    InFile.Close();
    if (OnDirUpdate) OnDirUpdate(this);
}

void TZipBuilder::ReportListFailure() {
    try {
        try {
            throw;
        } catch (const EZipBuilder& e) {
            ShowExceptionError(e);
        } catch (const ZipFormatError& e) {
            ShowExceptionError(EZipBuilder(e.Id, true));
        } catch (const std::bad_alloc&) {
            ShowZipMessage(ZM_NoMemory, "");
        } catch (...) {
            ShowZipMessage(ZM_ListUnknownError, "");
        }
    } catch (...) {
        // A report handler that raises must not skip the closing part, and
        // nothing leaves a property write.
    }
}
