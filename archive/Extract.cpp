// Extraction: the names in FSpecArgs and the component's switches go to
// UNZDLL.DLL in its parameter record, once per call.
#include <cstring>
#include <memory>
#include <new>

#include "vcl/Dialogs.h"
#include "archive/CallBack.h"
#include "archive/ZipBuilder.h"
#include "archive/ZipMsg.h"

namespace {

// Stands in for a missing password when nobody can be asked: the library
// then fails on encrypted entries instead of asking.
constexpr size_t FillerLength = 79;
constexpr char FillerChar = '~';
constexpr size_t MaxPasswordLength = 80;

// A zero-terminated copy the library may read during the call.
char* CopyString(const String& s) {
    char* copy = new char[s.size() + 1];
    std::memcpy(copy, s.c_str(), s.size() + 1);
    return copy;
}

String SystemTempFolder() {
    char buf[MAX_PATH];
    DWORD n = GetTempPathA(sizeof buf, buf);
    return n > 0 && n < sizeof buf ? String(buf, n) : String();
}

// The parameter record in either layout, with every copy it points to; all
// of it is freed when this goes.
class UnzRecord {
public:
    explicit UnzRecord(bool shortLayout) {
        if (shortLayout) {
            short_.reset(new UnzExecStruct);
            std::memset(short_.get(), 0, sizeof(UnzExecStruct));
        } else {
            long_.reset(new UnzExecStructLong);
            std::memset(long_.get(), 0, sizeof(UnzExecStructLong));
        }
    }
    ~UnzRecord() {
        UnzExecHead& head = Head();
        delete[] head.ArchiveName;
        delete[] head.PasswordText;
        while (!names_.empty()) names_.pop_back();  // last to first
        list_.reset();
    }
    UnzRecord(const UnzRecord&) = delete;
    UnzRecord& operator=(const UnzRecord&) = delete;

    void* Params() { return short_ ? static_cast<void*>(short_.get()) : static_cast<void*>(long_.get()); }
    UnzExecHead& Head() { return short_ ? short_->Head : long_->Head; }

    // The caller has made sure the long layout has room for them.
    void SetNames(const TStrings& names) {
        int count = names.Count();
        if (short_) {
            list_.reset(new UnzFileEntry[count > 0 ? count : 1]);
            std::memset(list_.get(), 0, sizeof(UnzFileEntry) * (count > 0 ? count : 1));
            short_->FileList = list_.get();
        }
        for (int i = 0; i < count; ++i) {
            names_.emplace_back(CopyString(names[i]));
            if (short_)
                list_[i].EntryName = names_.back().get();
            else
                long_->FileNames[i] = names_.back().get();
        }
        if (short_) short_->FixedSeven = 7;
        Head().FileCount = count;
    }

private:
    std::unique_ptr<UnzExecStruct> short_;
    std::unique_ptr<UnzExecStructLong> long_;
    std::unique_ptr<UnzFileEntry[]> list_;
    std::vector<std::unique_ptr<char[]>> names_;
};

}  // namespace

// Windows holds the current folder open, so it exists: making it current
// again would only open it once more, on every Extract.
void TZipBuilder::EnterBaseDir() {
    char current[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(sizeof current, current);
    if (n > 0 && n < sizeof current && lstrcmpiA(current, ExtrBaseDir.c_str()) == 0) return;
    if (DirectoryExists(ExtrBaseDir)) SetCurrentDirectoryA(ExtrBaseDir.c_str());
}

String TZipBuilder::AppendSlash(const String& path) {
    return path.empty() || path.back() == '\\' ? path : path + "\\";
}

void TZipBuilder::SetUnZipSwitches(const String& archivePath) {
    auto& head = *static_cast<UnzExecHead*>(UnzParams);
    head.Handle = ParentWindow;
    head.Caller = this;
    head.Version = UnzShortLayoutVersion;
    head.Callback = &TZipBuilder::ZCallback;
    head.CodePageMode = static_cast<uint16_t>(CodePage);
    head.TraceFlag = Trace ? 1 : 0;
    head.VerboseFlag = Verbose || Trace ? 1 : 0;
    head.FixedOne = 1;
    head.Reserved1 = 0;
    head.Reserved2 = 0;
    head.DirNamesFlag = ExtrOptions.Contains(ExtrDirNames);
    head.OverWriteFlag = ExtrOptions.Contains(ExtrOverWrite);
    head.FreshenFlag = ExtrOptions.Contains(ExtrFreshen);
    head.UpdateFlag = ExtrOptions.Contains(ExtrUpdate);
    head.TestFlag = ExtrOptions.Contains(ExtrTest);
    if (head.FreshenFlag && head.UpdateFlag) head.FreshenFlag = 0;  // update wins
    // Right after the head: the long layout's 7, which the short one overwrites.
    const int32_t seven = 7;
    std::memcpy(reinterpret_cast<char*>(UnzParams) + offsetof(UnzExecStructLong, FixedSeven), &seven, sizeof seven);
    head.ArchiveName = CopyString(archivePath);
    head.PasswordText = CopyString(Password);
}

namespace {

// Extract's state from the moment it marks the component busy; the cleanup
// runs after every outcome.
class ExtractRun {
public:
    ExtractRun(TZipBuilder& zip, bool& busy, bool& cancel, void*& params, bool unload, String joined)
        : zip_(zip), busy_(busy), cancel_(cancel), params_(params), unload_(unload), joined_(std::move(joined)) {
        busy_ = true;
    }
    ~ExtractRun() {
        zip_.FSpecArgs()->Clear();
        record.reset();
        params_ = nullptr;
        // The library lets go of the joined copy only when it is unloaded.
        if (unload_)
            zip_.Unload_Unz_Dll();
        else if (!joined_.empty())
            TZipBuilder::ReleaseUnzArchive();
        // Also after a failure: the joined copy is ours alone.
        if (!joined_.empty()) DeleteFileA(joined_.c_str());
        cancel_ = false;
        busy_ = false;
    }
    ExtractRun(const ExtractRun&) = delete;
    ExtractRun& operator=(const ExtractRun&) = delete;

    std::unique_ptr<UnzRecord> record;

private:
    TZipBuilder& zip_;
    bool& busy_;
    bool& cancel_;
    void*& params_;
    bool unload_;
    String joined_;
};

}  // namespace

void TZipBuilder::Extract() {
    FErrCode = 0;
    FSuccessCount = 0;
    FMessage.clear();
    if (!FileExists(FZipFileName)) {
        ShowZipMessage(ZM_NoZipSpecified, "");
        return;
    }
    Cancel = false;
    if (Busy) return;  // called again from an event handler of the running one
    if (Unattended && AddOptions.Contains(AddEncrypt) && Password.empty()) {
        Password = String(FillerLength, FillerChar);
        ShowZipMessage(ZM_UnattendedExtract, "");
    }
    bool loadedHere = false;
    if (!UnzDllLoaded()) {
        Load_Unz_Dll();
        loadedHere = UnzDllLoaded();
    }
    if (!UnzDllLoaded() || UnzDllExecEntry() == nullptr) {  // no entry to call: unusable
        if (loadedHere) Unload_Unz_Dll();
        return;
    }
    String archive = FZipFileName;
    String joined;
    if (LastDiskNr != 0) {
        String work = TempDir.empty() ? SystemTempFolder() : AppendSlash(TempDir);
        if (ReadSpan(FZipFileName, work) != 0) {
            if (loadedHere) Unload_Unz_Dll();
            return;
        }
        archive = joined = work;
    }
    ExtractRun run(*this, Busy, Cancel, UnzParams, loadedHere, joined);
    EnterBaseDir();
    int version = GetUnzVers();
    bool shortLayout = version >= UnzShortLayoutVersion;
    if (!shortLayout && FSpecArgs()->Count() > UnzLongLayoutNames) {
        ShowZipMessage(ZM_TooManyNames, "");
        return;
    }
    UnzCallOutcome outcome = UnzCallOutcome::Returned;
    try {
        run.record = std::make_unique<UnzRecord>(shortLayout);
        UnzParams = run.record->Params();
        SetUnZipSwitches(archive);
        run.record->SetNames(*FSpecArgs());
        int32_t result = CallUnzGuarded(UnzDllExecEntry(), UnzParams, outcome);
        if (outcome == UnzCallOutcome::Returned) FSuccessCount = result;
    } catch (...) {
        outcome = UnzCallOutcome::Faulted;
    }
    if (outcome != UnzCallOutcome::Returned) ShowZipMessage(ZM_UnzFatalError, "");
}

String TZipBuilder::GetPassword(int kind) {
    String prompt = kind == 0 ? "Confirm Password" : "Enter Password";
    if (kind == 2) prompt += " for New Archive";
    String answer;
    if (!InputQuery("Password", prompt, answer, true) || answer.size() > MaxPasswordLength) return "";
    return answer;
}

void TZipBuilder::GetExtrPassword() {
    if (Unattended) {
        ShowZipMessage(ZM_NoExtrPassword, "");
        return;
    }
    Password = GetPassword(1);
}
