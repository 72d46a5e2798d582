#pragma once
// The job host of UNZDLL.DLL: real files below the current folder and the
// caller's callback.
#include <windows.h>
#include "unzdll/include/UnzRecords.h"
#include "unzdll/ExtractJob.h"

namespace unz {

class Win32Host : public JobHost {
public:
    Win32Host(ZCallbackFunc callback, void* caller);

    std::unique_ptr<ByteSource> openArchive(const std::string& path, ArchiveStamp& stamp) override;
    const Charsets* charsets() const override;
    bool report(int32_t action, int32_t code, int64_t size, const std::string& text) override;
    TargetInfo probe(const std::string& path) override;
    bool makeFolders(const std::string& path, std::vector<std::string>& created) override;
    void removeEmptyFolder(const std::string& path) override;
    std::unique_ptr<OutFile> createNew(const std::string& path, bool& exists) override;
    std::unique_ptr<OutFile> createTemp(const std::string& path) override;

    // Whether the callback threw during the call (the job was stopped then).
    bool callbackThrew() const { return callbackThrew_; }

private:
    std::string absolute(const std::string& path) const;

    ZCallbackFunc callback_;
    void* caller_;
    std::string base_;  // the current folder when the call began, ending in "\"
    bool callbackThrew_ = false;
};

}  // namespace unz
