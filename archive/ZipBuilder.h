#pragma once
// TZipBuilder: the zip archive component of the setup program. Reading an
// archive's directory, numbered messages, the unzip library binding,
// extraction, the library callback, disk checks and spanned-archive joining.
// archive/README.md says which file holds which part.
//
// How the setup program uses it (setup/Main.cpp):
//
//     TZipBuilder* zip = new TZipBuilder(form);   // owned by the form
//     zip->Load_Unz_Dll();                        // once, at FormCreate
//     zip->SetFileName(dir + "_data.dat");        // lists the archive; Count() entries
//     zip->ExtrBaseDir = WinDir;                  // where the entries go
//     for (int e = 0; e < zip->Count(); ++e) {    // one Extract per entry,
//         zip->FSpecArgs()->Add(zip->ZipContents()[e]->FileName);
//         zip->Extract();                         // so a progress bar moves per file
//     }
//     ...the same for each folder archive _<dir>.dat, with its own ExtrBaseDir...
//     zip->Unload_Unz_Dll();                      // at FormDestroy
//
// While it stays loaded, the library keeps the archive it read last open
// (on Windows NT, sharing writing and deletion; on Windows 95, 98 and Me it
// keeps none). Where a deleted file keeps its name until its last handle
// closes, a deleted archive's name stays taken until the library reads
// another archive or is unloaded; ReleaseUnzArchive() makes it let go at once.
//
// Failures are numbered messages (ZipMsg.h): ErrCode() and Message() hold the
// last one; it is shown in a message box unless Unattended, and OnMessage,
// when assigned, hears it too.
#include <windows.h>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include "vcl/Classes.h"
#include "archive/DiskSystem.h"
#include "base/Handles.h"
#include "vcl/SysUtils.h"
#include "unzdll/include/UnzRecords.h"  // the callback's and the library entry's types
#include "archive/ZipDir.h"

// A small set of enumeration members, stored in Bits like the class
// library's sets (one byte, or two for AddOptions).
template <class E, class Bits>
class TSet {
public:
    TSet() = default;
    TSet(std::initializer_list<E> items) {
        for (E e : items) Include(e);
    }
    bool Contains(E e) const { return (bits_ & bit(e)) != 0; }
    TSet& Include(E e) {
        bits_ = static_cast<Bits>(bits_ | bit(e));
        return *this;
    }
    TSet& Exclude(E e) {
        bits_ = static_cast<Bits>(bits_ & ~bit(e));
        return *this;
    }
    bool Empty() const { return bits_ == 0; }
    Bits Raw() const { return bits_; }
    bool operator==(const TSet& o) const { return bits_ == o.bits_; }
    bool operator!=(const TSet& o) const { return bits_ != o.bits_; }

private:
    static Bits bit(E e) { return static_cast<Bits>(1u << static_cast<unsigned>(e)); }
    Bits bits_ = 0;
};

enum ExtrOptsEnum { ExtrDirNames, ExtrOverWrite, ExtrFreshen, ExtrUpdate, ExtrTest };
enum CPOpts { cpAUTO, cpNone, cpOEM };
enum OvrOpts { OvrConfirm, OvrAlways, OvrNever };
enum DeleteOpts { htdFinal, htdAllowUndo };
enum SFXOptsEnum { SFXAskCmdLine, SFXAskFiles, SFXAutoRun, SFXHideOverWriteBox, SFXCheckSize };
enum AddOptsEnum {
    AddDirNames,
    AddRecurseDirs,
    AddMove,
    AddFreshen,
    AddUpdate,
    AddZipTime,
    AddForceDOS,
    AddHiddenFiles,
    AddEncrypt,
    AddSeparateDirs,
    AddDiskSpan,
    AddDiskSpanErase
};
// Kind of an OnProgress report.
enum ProgressType { ProgFileBegin, ProgAdvance, ProgBatchEnd, ProgTotalFiles, ProgTotalBytes };

using ExtrOpts = TSet<ExtrOptsEnum, uint8_t>;
using SFXOpts = TSet<SFXOptsEnum, uint8_t>;
using AddOpts = TSet<AddOptsEnum, uint16_t>;

using TProgressEvent =
    std::function<void(TObject* Sender, ProgressType ProgrType, const String& FileName, long FileSize)>;
using TZipMessageEvent = std::function<void(TObject* Sender, int ErrCode, const String& Message)>;

// A numbered component message raised as an exception.
class EZipBuilder : public Exception {
public:
    EZipBuilder(int id, bool display);
    EZipBuilder(int id, int arg);
    EZipBuilder(int id, const String& arg);
    EZipBuilder(int id, const char* arg) : EZipBuilder(id, String(arg)) {}
    bool DisplayMsg;  // whether a report shows a message box
    int ResId;        // the message id
};

// The text used when the string table has none for id.
String MissingZipStr(int id);
// The class library's Format as our texts use it: "%d", "%.1d" and "%s",
// filled in order.
String ZipFormatMsg(const String& text, int a, int b = 0);
String ZipFormatMsg(const String& text, const String& a);

class TZipBuilder : public TComponent {
public:
    explicit TZipBuilder(TComponent* owner);
    ~TZipBuilder() override;

    // Published properties that are plain stored values.
    bool Verbose = false;
    bool Trace = false;
    int AddCompLevel = 9;
    AddOpts AddOptions;
    ExtrOpts ExtrOptions;
    SFXOpts SFXOptions{SFXCheckSize};
    String ExtrBaseDir;
    String Password;
    String SFXPath;
    OvrOpts SFXOverWriteMode = OvrConfirm;
    String SFXCaption = "Self-extracting Archive";
    String SFXDefaultDir;
    String SFXCommandLine;
    String TempDir;
    long KeepFreeOnDisk1 = 0;
    long MaxVolumeSize = 0;
    long MinFreeVolumeSize = 65536;
    bool ConfirmErase = true;
    bool Unattended = false;  // true: no message box at all
    CPOpts CodePage = cpAUTO;
    DeleteOpts HowToDelete = htdAllowUndo;

    // Events; an empty one is unassigned and never raised. Sender is the component.
    TProgressEvent OnProgress;
    TZipMessageEvent OnMessage;
    TNotifyEvent OnDirUpdate;

    // Published properties with setters.
    const String& ZipFileName() const { return FZipFileName; }
    void SetFileName(const String& name);  // lists the archive
    TStrings* FSpecArgs() const { return FSpecArgsList.get(); }
    void SetFSpecArgs(const TStrings& list);  // copies the strings
    const String& DLLDirectory() const { return FDLLDirectory; }
    void SetDLLDirectory(const String& dir);  // drops one trailing "\"

    // Public properties.
    int Count() const { return GetCount(); }
    const ZipDirList& ZipContents() const { return FZipContents; }
    String ZipComment() const { return GetZipComment(); }
    int UnzVers() { return GetUnzVers(); }
    int ErrCode() const { return FErrCode; }
    const String& Message() const { return FMessage; }
    int SuccessCount() const { return FSuccessCount; }
    bool Cancel = false;  // asks the running extraction to stop

    // Operations.
    void List();
    int GetCount() const;
    String GetZipComment() const;
    void Load_Unz_Dll();
    void Unload_Unz_Dll();
    // Makes the library let go of the archive it keeps open between calls.
    static void ReleaseUnzArchive();
    int GetUnzVers();
    void Extract();
    void GetExtrPassword();

    // The drive calls the disk checks use; tests put a script here.
    void SetDiskSystem(DiskSystem* disks) { Disks = disks ? disks : &DiskSystem::Real(); }

protected:
    // Messages (ZipMsg.cpp).
    static String LoadZipStr(int id, const String& def);
    void ShowZipMessage(int id, const String& extra);
    void ShowExceptionError(const EZipBuilder& e);

    // Directory reader (ZipBuilder.cpp).
    class ListHooks;
    void ReadDirectory();
    void ReportListFailure();  // inside a catch block: reports the exception being handled
    bool CheckIfLastDisk(ZipEndOfCentral& record, bool raise);
    void FreeZipDirEntryRecords();
    void ConvertOem2Iso(String& text) const;  // in place, up to the first zero

    // Disk checks (DiskChecks.cpp).
    bool IsDiskPresent();
    void DiskFreeAndSize(int which);
    int CheckForDisk();
    void GetNewDisk(int n);
    bool IsRightDisk(unsigned driveType);

    // Unzip library binding (UnzBinding.cpp); process-wide state lives there.
    static bool UnzDllLoaded();
    static UnzDllExecFunc UnzDllExecEntry();

    // Extraction (Extract.cpp).
    void SetUnZipSwitches(const String& archivePath);
    void EnterBaseDir();
    static String AppendSlash(const String& path);
    String GetPassword(int kind);

    // Library callback (CallBack.cpp).
    static int32_t UNZ_STDCALL ZCallback(ZCallBackStruct* record);

    // Spanned-archive joining (ReadSpan.cpp).
    class JoinHooks;
    int ReadSpan(const String& readName, String& outName);

    // Property storage.
    String FZipFileName;
    std::unique_ptr<TStringList> FSpecArgsList;
    String FDLLDirectory;
    ZipDirList FZipContents;
    int FErrCode = 0;
    String FMessage;
    int FSuccessCount = 0;

    // State shared by the parts of the component.
    HWND ParentWindow = nullptr;  // the application window, taken at construction
    bool Busy = false;            // an extraction or a joining runs
    bool SpanWriting = false;     // never set: the writing side is not built
    void* UnzParams = nullptr;    // the library's parameter record during Extract
    String ZipCommentRaw;         // archive comment as stored
    int64_t ZipEndOffset = 0;     // file position just past the comment as stated
    int64_t RawFileSize = 0;
    int64_t DiskSize = 0;  // -1 when unknown
    int64_t DiskFree = 0;  // -1 when unknown
    String WorkFileName;   // the volume being read
    String DriveRoot;      // "C:\" or "\\server\share\"
    String VolumeLabel;
    FileHandle InFile;
    int DiskNr = 0;           // wanted or inserted volume, 0-based; -1: seeking the last
    uint16_t LastDiskNr = 0;  // last volume of the set; 0 for one volume
    bool ForceDiskPrompt = false;
    uint8_t LastHostSystem = 0;  // version-made-by bytes of the last central header read
    uint8_t LastMadeByVersion = 0;
    DiskSystem* Disks = &DiskSystem::Real();

    // Joining state.
    FileHandle OutFile;
    uint32_t SpanFileDate = 0;  // DOS date and time of the last volume
    bool ReportWrites = false;  // writes to OutFile raise OnProgress
};
