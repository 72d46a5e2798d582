#pragma once
// Records that cross the boundary between the component and UNZDLL.DLL.
// Shared by both sides; the layouts are fixed, so every offset is checked.
// Natural alignment throughout: on 32-bit builds that gives the historic
// offsets; 64-bit builds keep the same fields in the same order, pointers widened.
#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#define UNZ_STDCALL __stdcall
#else
#define UNZ_STDCALL
#endif

// Library versions from this one on take the short record layout.
constexpr int32_t UnzShortLayoutVersion = 152;
// Slots of the long layout's name array.
constexpr int UnzLongLayoutNames = 4097;
// Room for a name or message inside a callback record, zero included.
constexpr int UnzCallbackTextSize = 512;

// Action codes of a callback record.
enum : int32_t {
    ActNone = 0,
    ActFileBegin = 1,  // Text: name, Size: its size
    ActProgress = 2,   // Size: bytes just done
    ActBatchEnd = 3,
    ActMessage = 4,     // Text: message, ErrorCode: its code (0 for a note)
    ActTotalFiles = 5,  // Size: number of files of the batch
    ActTotalBytes = 6,  // Size: number of bytes of the batch
};

// Filled by the library for every call of the component's callback.
struct ZCallBackStruct {
    int32_t Reserved1;
    void* Caller;  // the record's Caller, handed back unchanged
    int32_t Reserved2;
    int32_t Reserved3;
    int32_t ActionCode;
    int32_t ErrorCode;
    int32_t Size;
    char Text[UnzCallbackTextSize];
};

// Answer 1 to stop the library, 0 to go on.
typedef int32_t(UNZ_STDCALL* ZCallbackFunc)(ZCallBackStruct* record);

// The library's two entries, as the component calls them.
using UnzDllExecFunc = int32_t(UNZ_STDCALL*)(void* params);
using GetUnzDllVersionFunc = int32_t(UNZ_STDCALL*)();

// One name of the short layout's file list.
struct UnzFileEntry {
    char* EntryName;
    uint8_t Zero[68];
};

// The part both layouts share.
struct UnzExecHead {
    void* Handle;     // parent window
    void* Caller;     // opaque to the library
    int32_t Version;  // always UnzShortLayoutVersion
    ZCallbackFunc Callback;
    int32_t TraceFlag;
    uint16_t CodePageMode;  // 0 auto, 1 none, 2 OEM
    uint16_t Padding;
    char* PasswordText;
    int32_t TestFlag;
    int32_t Reserved1;
    int32_t Reserved2;
    int32_t FixedOne;  // always 1
    int32_t VerboseFlag;
    int32_t UpdateFlag;
    int32_t FreshenFlag;
    int32_t DirNamesFlag;
    int32_t OverWriteFlag;
    int32_t FileCount;
    char* ArchiveName;
};

// Short layout: for library versions from UnzShortLayoutVersion on.
struct UnzExecStruct {
    UnzExecHead Head;
    UnzFileEntry* FileList;  // FileCount entries
    uint8_t Zero[68];
    int32_t FixedSeven;  // always 7
};

// Long layout: for older library versions.
struct UnzExecStructLong {
    UnzExecHead Head;
    int32_t FixedSeven;  // always 7
    char* FileNames[UnzLongLayoutNames];
};

// Code page modes of UnzExecHead::CodePageMode.
enum : uint16_t { UnzCodePageAuto = 0, UnzCodePageNone = 1, UnzCodePageOem = 2 };

#if defined(_WIN32) && !defined(_WIN64)
static_assert(offsetof(ZCallBackStruct, Reserved1) == 0);
static_assert(offsetof(ZCallBackStruct, Caller) == 4);
static_assert(offsetof(ZCallBackStruct, Reserved2) == 8);
static_assert(offsetof(ZCallBackStruct, Reserved3) == 12);
static_assert(offsetof(ZCallBackStruct, ActionCode) == 16);
static_assert(offsetof(ZCallBackStruct, ErrorCode) == 20);
static_assert(offsetof(ZCallBackStruct, Size) == 24);
static_assert(offsetof(ZCallBackStruct, Text) == 28);

static_assert(offsetof(UnzFileEntry, EntryName) == 0);
static_assert(offsetof(UnzFileEntry, Zero) == 4);
static_assert(sizeof(UnzFileEntry) == 72);

static_assert(offsetof(UnzExecHead, Handle) == 0);
static_assert(offsetof(UnzExecHead, Caller) == 4);
static_assert(offsetof(UnzExecHead, Version) == 8);
static_assert(offsetof(UnzExecHead, Callback) == 12);
static_assert(offsetof(UnzExecHead, TraceFlag) == 16);
static_assert(offsetof(UnzExecHead, CodePageMode) == 20);
static_assert(offsetof(UnzExecHead, Padding) == 22);
static_assert(offsetof(UnzExecHead, PasswordText) == 24);
static_assert(offsetof(UnzExecHead, TestFlag) == 28);
static_assert(offsetof(UnzExecHead, Reserved1) == 32);
static_assert(offsetof(UnzExecHead, Reserved2) == 36);
static_assert(offsetof(UnzExecHead, FixedOne) == 40);
static_assert(offsetof(UnzExecHead, VerboseFlag) == 44);
static_assert(offsetof(UnzExecHead, UpdateFlag) == 48);
static_assert(offsetof(UnzExecHead, FreshenFlag) == 52);
static_assert(offsetof(UnzExecHead, DirNamesFlag) == 56);
static_assert(offsetof(UnzExecHead, OverWriteFlag) == 60);
static_assert(offsetof(UnzExecHead, FileCount) == 64);
static_assert(offsetof(UnzExecHead, ArchiveName) == 68);
static_assert(sizeof(UnzExecHead) == 72);

static_assert(offsetof(UnzExecStruct, FileList) == 72);
static_assert(offsetof(UnzExecStruct, Zero) == 76);
static_assert(offsetof(UnzExecStruct, FixedSeven) == 144);
static_assert(sizeof(UnzExecStruct) == 148);

static_assert(offsetof(UnzExecStructLong, FixedSeven) == 72);
static_assert(offsetof(UnzExecStructLong, FileNames) == 76);
static_assert(sizeof(UnzExecStructLong) == 16464);
#elif defined(_WIN64) || UINTPTR_MAX > 0xFFFFFFFFu
static_assert(offsetof(ZCallBackStruct, Reserved1) == 0);
static_assert(offsetof(ZCallBackStruct, Caller) == 8);
static_assert(offsetof(ZCallBackStruct, Reserved2) == 16);
static_assert(offsetof(ZCallBackStruct, Reserved3) == 20);
static_assert(offsetof(ZCallBackStruct, ActionCode) == 24);
static_assert(offsetof(ZCallBackStruct, ErrorCode) == 28);
static_assert(offsetof(ZCallBackStruct, Size) == 32);
static_assert(offsetof(ZCallBackStruct, Text) == 36);

static_assert(offsetof(UnzFileEntry, EntryName) == 0);
static_assert(offsetof(UnzFileEntry, Zero) == 8);
static_assert(sizeof(UnzFileEntry) == 80);

static_assert(offsetof(UnzExecHead, Handle) == 0);
static_assert(offsetof(UnzExecHead, Caller) == 8);
static_assert(offsetof(UnzExecHead, Version) == 16);
static_assert(offsetof(UnzExecHead, Callback) == 24);
static_assert(offsetof(UnzExecHead, TraceFlag) == 32);
static_assert(offsetof(UnzExecHead, CodePageMode) == 36);
static_assert(offsetof(UnzExecHead, Padding) == 38);
static_assert(offsetof(UnzExecHead, PasswordText) == 40);
static_assert(offsetof(UnzExecHead, TestFlag) == 48);
static_assert(offsetof(UnzExecHead, Reserved1) == 52);
static_assert(offsetof(UnzExecHead, Reserved2) == 56);
static_assert(offsetof(UnzExecHead, FixedOne) == 60);
static_assert(offsetof(UnzExecHead, VerboseFlag) == 64);
static_assert(offsetof(UnzExecHead, UpdateFlag) == 68);
static_assert(offsetof(UnzExecHead, FreshenFlag) == 72);
static_assert(offsetof(UnzExecHead, DirNamesFlag) == 76);
static_assert(offsetof(UnzExecHead, OverWriteFlag) == 80);
static_assert(offsetof(UnzExecHead, FileCount) == 84);
static_assert(offsetof(UnzExecHead, ArchiveName) == 88);
static_assert(sizeof(UnzExecHead) == 96);

static_assert(offsetof(UnzExecStruct, FileList) == 96);
static_assert(offsetof(UnzExecStruct, Zero) == 104);
static_assert(offsetof(UnzExecStruct, FixedSeven) == 172);
static_assert(sizeof(UnzExecStruct) == 176);

static_assert(offsetof(UnzExecStructLong, FixedSeven) == 96);
static_assert(offsetof(UnzExecStructLong, FileNames) == 104);
static_assert(sizeof(UnzExecStructLong) == 104 + 8 * UnzLongLayoutNames);
#endif
