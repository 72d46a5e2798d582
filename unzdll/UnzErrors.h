#pragma once
// Every problem the library reports, with its code and text, in one table.
#include <cstdint>
#include <string>

namespace unz {

// Codes sent as ErrorCode of a message callback; they fit in a signed byte.
enum class Error : int32_t {
    None = 0,
    ArchiveOpen = 1,
    NotZip = 2,
    Spanned = 3,
    BadDirectory = 4,
    NoMatch = 5,
    UnsafeName = 6,
    Exists = 7,
    Method = 8,
    StrongEncryption = 9,
    Password = 10,
    BadLocalHeader = 11,
    Truncated = 12,
    DataError = 13,
    CrcError = 14,
    TooLong = 15,
    TooShort = 16,
    Write = 17,
    Zip64 = 18,
    OutOfMemory = 19,
    BadRecord = 20,
    Folder = 21,
    Fault = 22,  // an exception inside the library; the entry in work was undone
    NameCodePage = 23,
};

// Notes: reports that are no problem, sent with ErrorCode 0.
enum class Note { NotNewer, NothingToFreshen };

const char* errorText(Error e);
const char* noteText(Note n);

// "<text>: <subject>", or the text alone when the subject is empty.
std::string describe(Error e, const std::string& subject);
std::string describe(Note n, const std::string& subject);

}  // namespace unz
