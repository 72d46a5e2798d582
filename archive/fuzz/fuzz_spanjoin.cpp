// Arbitrary volumes through the joining core. Input: volumes one after the
// other, each as a 2-byte little-endian length and that many bytes (the last
// one takes what is left). Every failure must be one of the joining's
// message ids; anything else (crash, overflow, hang) is a finding.
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "archive/SpanJoin.h"
#include "archive/ZipMsg.h"

namespace {

class Volumes : public JoinIO {
public:
    explicit Volumes(std::vector<std::vector<uint8_t>> v) : v_(std::move(v)) { Open(static_cast<int>(v_.size()) - 1); }
    ByteSource& In() override { return *src_; }
    int DiskNr() const override { return disk_; }
    void GetNewDisk(int n) override {
        if (n < 0 || n >= static_cast<int>(v_.size())) throw std::out_of_range("no such volume");
        Open(n);
    }
    bool Write(const void*, size_t len, int) override {
        out_ += len;
        return true;
    }
    uint64_t OutPosition() override { return out_; }
    void SetReportWrites(bool) override {}
    void TotalFiles(long) override {}
    void TotalBytes(long) override {}
    void Copying(const String&) override {}
    void FileBegin(const String&, long) override {}

private:
    void Open(int n) {
        disk_ = n;
        src_ = std::make_unique<MemorySource>(v_[n].data(), v_[n].size());
    }
    std::vector<std::vector<uint8_t>> v_;
    std::unique_ptr<MemorySource> src_;
    int disk_ = 0;
    uint64_t out_ = 0;
};

bool IsJoiningId(int id) {
    switch (id) {
    case ZM_SeekError:
    case ZM_CentralReadError:
    case ZM_CentralSigError:
    case ZM_CentralNameError:
    case ZM_SpanMarkerError:
    case ZM_LocalReadError:
    case ZM_LocalSigError:
    case ZM_LocalNameError:
    case ZM_LocalNotFound:
    case ZM_LocalWriteError:
    case ZM_LocalExtraError:
    case ZM_DataReadError:
    case ZM_DescriptorError:
    case ZM_CentralWriteError:
    case ZM_CentralExtraError:
    case ZM_FileCommentError:
    case ZM_EndWriteError:
    case ZM_EocSkipError:
    case ZM_ZipCommentError: return true;
    default: return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::vector<uint8_t>> volumes;
    while (size > 0 && volumes.size() < 8) {
        size_t len = size;
        if (size >= 2 && volumes.size() < 7) {
            len = std::min<size_t>(size - 2, data[0] | data[1] << 8);
            data += 2, size -= 2;
        }
        volumes.emplace_back(data, data + len);
        data += len, size -= len;
    }
    if (volumes.empty()) return 0;
    MemorySource last(volumes.back().data(), volumes.back().size());
    try {
        ZipEndSearch s = FindEndRecord(last);
        if (!s.found || s.record.thisDisk != volumes.size() - 1) return 0;
        Volumes io(volumes);
        JoinSpannedSet(io, s.record);
    } catch (const ZipFormatError& e) {
        if (e.Id != ZM_EndReadError && !IsJoiningId(e.Id)) std::abort();
    } catch (const std::out_of_range&) {
        // a volume the set does not have: the component asks for it and fails there
    }
    return 0;
}
