#include "tools/mksaver/OneFile.h"

#include "setup/onefile/Payload.h"
#include "setup/onefile/PayloadWriter.h"
#include "tools/mksaver/Errors.h"
#include "tools/mksaver/SourceDate.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace mksaver {
namespace fs = std::filesystem;
namespace {

std::string inQuotes(const std::string& s) {
    return "\"" + s + "\"";
}

// The files a program carries, or nothing when it carries none or is damaged.
bool carriesDistribution(const zipwrite::Bytes& program) {
    onefile::Image image;
    onefile::Layout layout;
    const std::size_t head = std::min(program.size(), onefile::kHeadSize);
    if (onefile::readImage(program.data(), head, program.size(), &image) != onefile::Damage::None) return false;
    const std::size_t tail = static_cast<std::size_t>(std::min<std::uint64_t>(onefile::kTailSize, image.end));
    if (onefile::readTrailer(program.data() + image.end - tail, tail, image, &layout) != onefile::Damage::None)
        return false;
    return onefile::DirectoryReader::check(program.data() + layout.dirStart, layout) == onefile::Damage::None;
}

zipwrite::Bytes readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return zipwrite::Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return !a.empty() && !b.empty() && fs::equivalent(fs::path(a), fs::path(b), ec);
}

bool isWithin(const fs::path& inner, const fs::path& outer) {
    std::error_code ec;
    const fs::path a = fs::weakly_canonical(inner, ec), b = fs::weakly_canonical(outer, ec);
    auto mismatch = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return mismatch.first == b.end();
}

}  // namespace

void checkOneFilePlace(const Options& o) {
    if (o.oneFile.empty()) return;
    const fs::path target(o.oneFile);
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(target, ec);
    if (fs::exists(st)) {
        if (!o.force) throw OutputError(inQuotes(o.oneFile) + " exists; give --force to replace it");
        if (!fs::is_regular_file(st) || !carriesDistribution(readAll(target)))
            throw OutputError("--force does not replace " + inQuotes(o.oneFile) +
                              ": it is not a one-file program mksaver wrote");
    }
    for (const std::string& in : {o.program, o.bitmap, o.configurator, o.launcher, o.setup, o.unzdll, o.oneFileStub})
        if (sameFile(in, o.oneFile))
            throw InputError("--one-file " + inQuotes(o.oneFile) + " is the input " + inQuotes(in));
    if (!o.out.empty() && isWithin(target, fs::path(o.out)))
        throw InputError("--one-file " + inQuotes(o.oneFile) + " lies inside the --out folder");
}

zipwrite::Bytes makeOneFile(const zipwrite::Bytes& stub, const std::vector<OutFile>& files, const std::string& name,
                            Signer& signer) {
    std::vector<onefile::CarriedFile> carried;
    for (const OutFile& f : files) {
        // The programs shrink; the archives are deflated already and travel as they are.
        zipwrite::Bytes packed;
        if (f.data.size() <= onefile::kMaxDeflated) packed = zipwrite::deflateRaw(f.data, 9);
        if (packed.size() >= f.data.size() - f.data.size() / 32) packed.clear();
        carried.push_back({f.path, f.data, std::move(packed)});
    }
    zipwrite::Bytes program;
    try {
        program = onefile::appendPayload(stub, carried);
        const std::optional<long long> latest = sourceDateEpoch();
        if (latest && onefile::timeStamp(program) > *latest)
            onefile::setTimeStamp(program, static_cast<std::uint32_t>(std::min<long long>(*latest, 0xFFFFFFFF)));
    } catch (const std::runtime_error& e) {
        throw InputError(std::string("cannot make the one-file program: ") + e.what());
    }
    program = signer.sign(name, std::move(program));
    if (!carriesDistribution(program))
        throw OutputError("the signing command damaged the files the one-file program carries");
    return program;
}

OneFileOutput::OneFileOutput(const zipwrite::Bytes& program, const std::string& path, bool force) : path_(path) {
    const fs::path target = fs::absolute(fs::path(path));
    std::error_code ec;
    if (!fs::is_directory(target.parent_path(), ec))
        throw OutputError("folder " + inQuotes(target.parent_path().string()) + " does not exist");
    const fs::path fresh =
        target.parent_path() / ("." + target.filename().string() + ".mksaver-new-" + std::to_string(getpid()));
    if (fs::exists(fs::symlink_status(fresh, ec)))
        throw OutputError("work file " + inQuotes(fresh.string()) + " is in the way");
    // Checked again: it may have come since the first check.
    if (!force && fs::exists(fs::symlink_status(target, ec)))
        throw OutputError(inQuotes(path) + " exists; give --force to replace it");
    fresh_ = fresh.string();
    std::ofstream f(fresh, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(program.data()), static_cast<std::streamsize>(program.size()));
    f.close();
    if (!f) {
        fs::remove(fresh, ec);
        throw OutputError("cannot write " + inQuotes(fresh_));
    }
}

OneFileOutput::~OneFileOutput() {
    std::error_code ec;
    if (!fresh_.empty()) fs::remove(fs::path(fresh_), ec);
}

void OneFileOutput::commit() {
    std::error_code ec;
    fs::rename(fs::path(fresh_), fs::absolute(fs::path(path_)), ec);
    if (ec) throw OutputError("cannot write " + inQuotes(path_) + ": " + ec.message());
    fresh_.clear();
}

}  // namespace mksaver
