/*
 * Runs the signing command on a program and hands back the signed bytes. sign writes the program
 * into a numbered folder below one temporary folder, puts the quoted path into the command, runs
 * it through the shell and reads the file back. The temporary folder is made on first use and
 * removed by the destructor. A non-zero exit status or a result that does not begin with "MZ"
 * becomes an OutputError.
 */
#include "tools/mksaver/Signer.h"

#include "tools/mksaver/Errors.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace mksaver {
namespace fs = std::filesystem;
namespace {

#ifdef _WIN32
FILE* openPipe(const std::string& command) {
    return _popen(command.c_str(), "rb");
}
int closePipe(FILE* f) {
    return _pclose(f);
}
#else
FILE* openPipe(const std::string& command) {
    return popen(command.c_str(), "r");
}
int closePipe(FILE* f) {
    const int status = pclose(f);
    // A command killed by a signal has no exit status of its own, so signal 9 is reported as 128 +
    // 9 = 137.
    return status == -1 ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
#endif

// Runs `command` with its output and errors gathered; returns its exit status.
int run(const std::string& command, std::string* output) {
    // The parentheses make 2>&1 cover the whole command; without them "a && b" would redirect only
    // the errors of b.
    FILE* pipe = openPipe("(" + command + ") 2>&1");
    if (!pipe) return -1;
    char buffer[4096];
    // Reading goes on past the 64 KiB cap, so a talkative command does not block on a full pipe.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        if (output->size() < 64 * 1024) output->append(buffer, n);
    return closePipe(pipe);
}

std::string withPath(const std::string& command, const std::string& quotedPath) {
    std::string out;
    for (std::size_t i = 0; i < command.size(); ++i) {
        if (command.compare(i, 2, "{}") == 0) {
            out += quotedPath;
            // Steps over the "}". The inserted path is not scanned again, so a "{}" inside it
            // stays.
            ++i;
        } else {
            out += command[i];
        }
    }
    return out;
}

}  // namespace

std::string shellQuoted(const std::string& path) {
#ifdef _WIN32
    return "\"" + path + "\"";
#else
    std::string q = "'";
    for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
#endif
}

Signer::~Signer() {
    std::error_code ec;
    if (!work_.empty()) fs::remove_all(work_, ec);
}

fs::path Signer::workFolder() {
    if (!work_.empty()) return work_;
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    if (ec) throw OutputError("no temporary folder to sign in: " + ec.message());
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const fs::path p = temp / ("mksaver-sign-" + std::to_string(getpid()) + "-" + std::to_string(attempt));
        // False when the name is already taken, so a folder left by another run is not reused.
        if (fs::create_directory(p, ec)) return work_ = p;
    }
    throw OutputError("cannot make a folder to sign in below " + temp.string());
}

zipwrite::Bytes Signer::sign(const std::string& fileName, zipwrite::Bytes program) {
    if (command_.empty()) return program;
    const fs::path folder = workFolder() / std::to_string(++signed_);
    std::error_code ec;
    fs::create_directory(folder, ec);
    const fs::path file = folder / fileName;
    {
        // The block closes the file before the command opens it.
        std::ofstream f(file, std::ios::binary);
        f.write(reinterpret_cast<const char*>(program.data()), static_cast<std::streamsize>(program.size()));
        if (!f.flush()) throw OutputError("cannot write " + file.string() + " to sign it");
    }
    std::string output;
    const int status = run(withPath(command_, shellQuoted(file.string())), &output);
    if (status != 0)
        throw OutputError("the signing command failed on " + fileName + " (exit status " + std::to_string(status) +
                          ")" + (output.empty() ? "" : ":\n" + output));
    std::ifstream f(file, std::ios::binary);
    zipwrite::Bytes result((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (result.size() < 2 || result[0] != 'M' || result[1] != 'Z')
        throw OutputError("the signing command left no Windows program in " + file.string());
    fs::remove_all(folder, ec);
    return result;
}

}  // namespace mksaver
