#pragma once
// Calls UNZDLL.DLL through its exports with records laid out as the component
// lays them out, and records every callback.
#include <windows.h>
#include <cstdint>
#include <string>
#include <vector>
#include "tests/support/TestSupport.h"
#include "unzdll/include/UnzRecords.h"
#include "tools/zipwrite/ZipWriter.h"

namespace unztest {

struct Callback {
    int32_t action;
    int32_t code;
    int32_t size;
    std::string text;
};

// Switches and names of one UnzDllExec call.
struct Call {
    std::string archive;
    std::vector<std::string> names;
    std::string password;
    bool test = false, dirNames = false, overwrite = false, freshen = false, update = false;
    uint16_t codePage = UnzCodePageAuto;
    bool longLayout = false;
    int stopAt = -1;            // answer 1 to callback number stopAt (0-based)
    int32_t stopOnAction = -1;  // answer 1 to the first callback with this action
    // Fail inside the callback at its faultAt-th call (1-based) with faultOnAction.
    enum class Fault { None, Throw, NullWrite, Raise, Overflow } fault = Fault::None;
    int32_t faultOnAction = ActProgress;
    int faultAt = 1;

    std::vector<Callback> seen;
    int32_t result = 0;

    int32_t run();
    std::vector<Callback> messages() const;  // ActMessage reports only
    std::vector<int32_t> codes() const;      // their error codes
};

// The library, loaded once for the whole test program.
struct Library {
    HMODULE module = nullptr;
    int32_t(__stdcall* exec)(UnzExecStruct*) = nullptr;
    int32_t(__stdcall* version)() = nullptr;
};
const Library& library();
// Where it was loaded from: beside the tests, or --unzdll=PATH.
std::string libraryPath();

// A fresh folder for one test, made the current folder; removed afterwards.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::string& root() const { return root_; }  // ends in "\"
    // The folder extracted into, "<root>out\", also the current folder.
    std::string out() const { return root_ + "out\\"; }
    std::string save(const std::string& name, const zipwrite::Archive& a) const;
    // Every file name below out(), "\" between parts, folders ending in "\".
    std::vector<std::string> listOut() const;

private:
    ts::TempDir dir_;
    std::string root_;
    char previous_[MAX_PATH];
};

void writeFile(const std::string& path, const std::string& data, uint32_t dosStamp = 0);
// Sets the modification time, in 100 ns ticks since 1601 (UTC): also times
// no DOS stamp holds.
void setFileTicks(const std::string& path, uint64_t ticks);
uint32_t fileDosStamp(const std::string& path);  // 0 when missing
uint32_t dosStamp(const zipwrite::DosTime& t);

}  // namespace unztest
