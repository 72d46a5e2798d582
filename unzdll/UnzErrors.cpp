/*
 * Turns error and note codes into message texts. Errors are looked up by code and notes by
 * position, and both forms of describe add the subject through join.
 */
#include "unzdll/UnzErrors.h"

namespace unz {
namespace {

struct ErrorRow {
    Error code;
    const char* text;
};

// Rows may stand in any order, since errorText compares codes. A code without a row still compiles
// but reads "Unknown error".
const ErrorRow kErrors[] = {
    {Error::None, "No error"},
    {Error::ArchiveOpen, "Cannot open archive"},
    {Error::NotZip, "Not a zip archive (no end of central directory)"},
    {Error::Spanned, "Archive spans several disks; join it into one file first"},
    {Error::BadDirectory, "Central directory is damaged or disagrees with its end record"},
    {Error::NoMatch, "No entry matches"},
    {Error::UnsafeName, "Refused name that would leave the target folder"},
    {Error::Exists, "File exists and is not overwritten"},
    {Error::Method, "Unsupported compression method"},
    {Error::StrongEncryption, "Strong encryption is not supported"},
    {Error::Password, "Wrong or missing password"},
    {Error::BadLocalHeader, "Local header is damaged"},
    {Error::Truncated, "Entry data runs past the end of the archive"},
    {Error::DataError, "Compressed data is damaged"},
    {Error::CrcError, "CRC error"},
    {Error::TooLong, "Data longer than declared; stopped"},
    {Error::TooShort, "Data shorter than declared"},
    {Error::Write, "Cannot write file"},
    {Error::Zip64, "Zip64 entries are not supported"},
    {Error::OutOfMemory, "Out of memory"},
    {Error::BadRecord, "Bad parameter record"},
    {Error::Folder, "Cannot create folder"},
    {Error::Fault, "Fault inside the library; the entry was not written"},
    {Error::NameCodePage, "Name has characters this system's code page cannot hold"},
};

// The order must be that of Note: NotNewer is 0 and takes the first text, NothingToFreshen is 1
// and takes the second.
const char* const kNotes[] = {
    "Skipped, existing file is not older",
    "Skipped, no existing file to freshen",
};

}  // namespace

// The result points to a string literal: it needs no allocation, stays valid and must not be
// freed.
const char* errorText(Error e) {
    for (const ErrorRow& row : kErrors)
        if (row.code == e) return row.text;
    return "Unknown error";
}

const char* noteText(Note n) {
    // The index is not checked, so n must be one of Note's named values.
    return kNotes[static_cast<int>(n)];
}

// With "Cannot write file" and "a.txt" this gives "Cannot write file: a.txt"; an empty subject
// leaves no trailing colon.
static std::string join(const char* text, const std::string& subject) {
    return subject.empty() ? std::string(text) : std::string(text) + ": " + subject;
}

std::string describe(Error e, const std::string& subject) {
    return join(errorText(e), subject);
}
std::string describe(Note n, const std::string& subject) {
    return join(noteText(n), subject);
}

}  // namespace unz
