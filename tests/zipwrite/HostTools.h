// Test helpers for native tests: run a command, temporary folders, whole files.
#pragma once

#include "tools/zipwrite/ZipWriter.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace hosttools {

struct Output {
    int status;       // as pclose gives it; 0 means the command succeeded
    std::string out;  // stdout and stderr together
};

inline Output run(const std::string& cmd) {
    Output r{-1, ""};
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    r.status = pclose(p);
    return r;
}

// Exit status of a command run by `run`.
inline int exitCode(const Output& o) {
    return WIFEXITED(o.status) ? WEXITSTATUS(o.status) : -1;
}

inline std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class TempDir {
public:
    TempDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("h4-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

inline zipwrite::Bytes readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return zipwrite::Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Python's view of an archive (see zipcheck.py): "archive-comment ..." then one line per entry.
inline Output pythonRead(const std::string& script, const std::string& path, const std::string& password = "") {
    std::string cmd = "python3 " + shellQuote(script) + " " + shellQuote(path);
    if (!password.empty()) cmd += " " + shellQuote(password);
    return run(cmd);
}

}  // namespace hosttools
