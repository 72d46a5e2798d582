// The author's signing command, run on every Windows program mksaver writes or
// archives, before it does so.
#pragma once

#include "tools/zipwrite/ZipWriter.h"

#include <filesystem>
#include <string>

namespace mksaver {

class Signer {
public:
    // An empty command signs nothing.
    explicit Signer(std::string command) : command_(std::move(command)) {}
    ~Signer();
    Signer(const Signer&) = delete;
    Signer& operator=(const Signer&) = delete;

    // `program` signed: written as `fileName` into a folder of our own, the
    // command run on it with "{}" replaced by its quoted path, read back.
    // Throws OutputError with the command's output when it fails.
    zipwrite::Bytes sign(const std::string& fileName, zipwrite::Bytes program);

private:
    std::filesystem::path workFolder();

    std::string command_;
    std::filesystem::path work_;
    unsigned signed_ = 0;
};

// `path` quoted for the shell that runs the command (sh, or cmd.exe on Windows).
std::string shellQuoted(const std::string& path);

}  // namespace mksaver
