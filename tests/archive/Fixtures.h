#pragma once
// Zip fixtures for the archive tests, made with the shared zip writer.
#include <string>
#include <vector>

#include "ZipWriter.h"

namespace fx {

inline std::string Str(const zipwrite::Bytes& b) { return std::string(b.begin(), b.end()); }

inline zipwrite::Bytes Bytes(const std::string& s) { return zipwrite::Bytes(s.begin(), s.end()); }

// Stored entries a.txt, b.txt, ... with a little content each.
inline zipwrite::Archive Plain(int entries) {
    zipwrite::Archive a;
    for (int i = 0; i < entries; ++i) {
        std::string name(1, static_cast<char>('a' + i % 26));
        if (i >= 26) name += std::to_string(i);
        a.entries.push_back(zipwrite::file(name + ".txt", "content of " + name, zipwrite::kStored));
    }
    return a;
}

// The names of the central directory, as the listing should give them.
inline std::vector<std::string> Names(const zipwrite::Archive& a) {
    std::vector<std::string> names;
    for (const auto& e : a.entries) {
        std::string n = e.name;
        for (char& c : n)
            if (c == '/') c = '\\';
        names.push_back(n);
    }
    return names;
}

}  // namespace fx
