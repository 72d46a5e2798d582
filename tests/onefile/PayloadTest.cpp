// The layout a one-file program carries, written by mksaver's writer and read
// back by the bounds-checked reader the program uses, whole and damaged.
#include "setup/onefile/Payload.h"
#include "setup/onefile/PayloadWriter.h"
#include "tests/onefile/FakeProgram.h"
#include "tools/zipwrite/ZipWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using onefile::Bytes;
using onefile::Damage;

namespace {

using onefile::test::fakeProgram;
using onefile::test::put16;
using onefile::test::put32;
using onefile::test::Read;
using onefile::test::readBack;

Bytes bytesOf(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

Bytes deflated(const Bytes& b) {
    return zipwrite::deflateRaw(b, 9);
}

const Bytes kProgram = bytesOf("MZ setup program " + std::string(5000, 's'));
const std::vector<onefile::CarriedFile> kFiles = {
    {"setup.exe", kProgram, deflated(kProgram)},
    {"UNZDLL.DLL", bytesOf("MZ unzip library"), {}},
    {"setup.lst", bytesOf("Name=Ribbons\r\nNTName=Ribbons\r\n[Directories]\r\n[End]\r\n"), {}},
    {"_data.dat", Bytes(70000, 0x5A), {}},
    {"_Extra.dat", {}, deflated({})},
    {"_Extra/levels.dat", bytesOf("PK nested folder's archive"), {}},
};

// Stands in for a signing tool: `zeros` bytes of alignment, then a certificate
// table named by the security directory.
void appendSignature(Bytes& program, std::size_t zeros, bool plus = false) {
    program.insert(program.end(), zeros, 0);
    const std::size_t at = program.size();
    Bytes table(64, 0xC5);
    put32(table, 0, static_cast<std::uint32_t>(table.size()));
    program.insert(program.end(), table.begin(), table.end());
    const std::size_t security = 0x58 + (plus ? 112 : 96) + 4 * 8;
    put32(program, security, static_cast<std::uint32_t>(at));
    put32(program, security + 4, static_cast<std::uint32_t>(table.size()));
}

void expectAll(const Read& r) {
    ASSERT_EQ(r.damage, Damage::None) << onefile::damageText(r.damage);
    ASSERT_EQ(r.files.size(), kFiles.size());
    for (std::size_t i = 0; i < kFiles.size(); ++i) {
        EXPECT_EQ(r.files[i].first, kFiles[i].name);
        EXPECT_EQ(r.files[i].second, kFiles[i].data) << kFiles[i].name;
    }
}

TEST(Payload, Crc32IsZipsCrc) {
    EXPECT_EQ(onefile::crc32(0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(onefile::crc32(onefile::crc32(0, "1234", 4), "56789", 5), 0xCBF43926u);
    EXPECT_EQ(onefile::crc32(0, "", 0), 0u);
}

TEST(Payload, ReadsBackWhatWasWrittenPlainAndSigned) {
    for (bool plus : {false, true}) {
        SCOPED_TRACE(plus ? "PE32+" : "PE32");
        const Bytes stub = fakeProgram(plus);
        const Bytes program = onefile::appendPayload(stub, kFiles);
        EXPECT_EQ(program.size() % 8, 0u) << "a signing tool would pad it";
        EXPECT_TRUE(std::equal(stub.begin(), stub.end(), program.begin())) << "the image is left as built";
        expectAll(readBack(program));
        // A signature's certificate table after it, with or without a tool's zeros.
        for (std::size_t zeros : {0, 1, 7}) {
            SCOPED_TRACE(zeros);
            Bytes signedProgram = program;
            appendSignature(signedProgram, zeros, plus);
            expectAll(readBack(signedProgram));
        }
    }
}

TEST(Payload, NoFilesIsAPayloadToo) {
    const Read r = readBack(onefile::appendPayload(fakeProgram(), {}));
    EXPECT_EQ(r.damage, Damage::None);
    EXPECT_TRUE(r.files.empty());
}

// Any one changed or missing byte after the image is noticed before anything is used.
TEST(Payload, EveryDamagedByteAndEveryCutIsNoticed) {
    const Bytes setup = bytesOf("MZ setup MZ setup MZ setup");
    std::vector<onefile::CarriedFile> small = {{"setup.exe", setup, deflated(setup)}, {"a/b.dat", bytesOf("data"), {}}};
    const Bytes program = onefile::appendPayload(fakeProgram(), small);
    for (std::size_t i = 0x400; i < program.size(); ++i) {
        for (std::uint8_t flip : {0x01, 0x80, 0xFF}) {
            Bytes damaged = program;
            damaged[i] ^= flip;
            EXPECT_NE(readBack(damaged).damage, Damage::None) << "byte " << i << " ^ " << int(flip);
        }
    }
    for (std::size_t size = 0; size < program.size(); ++size) {
        const Bytes cut(program.begin(), program.begin() + size);
        EXPECT_NE(readBack(cut).damage, Damage::None) << "cut to " << size;
    }
    Bytes longer = program;
    longer.push_back('x');
    EXPECT_EQ(readBack(longer).damage, Damage::NoPayload);
}

TEST(Payload, BrokenHeadersAndSignatureTablesAreRefused) {
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        Damage want;
    };
    const std::size_t security = 0x58 + 96 + 4 * 8;
    const Case cases[] = {
        {"no MZ", 0, 0x0000, Damage::NotProgram},
        {"PE header beyond the head", 0x3C, 0xFFFFFFF0u, Damage::NotProgram},
        {"no PE signature", 0x40, 0x00004551, Damage::NotProgram},
        {"unknown optional header", 0x58, 0x0107, Damage::NotProgram},
        {"section table beyond the head", 0x46, 0xFFFF, Damage::NotProgram},
        {"section beyond the file", 0x58 + 224 + 20, 0x7FFFFFFF, Damage::NotProgram},
        {"signature table beyond the file", security + 4, 0x7FFFFFFF, Damage::BadSignatureTable},
        {"signature table inside the image", security, 0x100, Damage::BadSignatureTable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes p = onefile::appendPayload(fakeProgram(), kFiles);
        if (c.at == 0x46)
            put16(p, c.at, c.value);
        else if (c.at == 0 || c.at == 0x58)
            put16(p, c.at, c.value);
        else
            put32(p, c.at, c.value);
        if (c.at == security + 4) put32(p, security, 0x400);
        if (c.at == security) put32(p, security + 4, 8);
        EXPECT_EQ(readBack(p).damage, c.want);
    }
}

TEST(Payload, NamesAreRelativePlainWindowsNames) {
    const char* good[] = {"setup.exe", "_data.dat", "_My Fish/deep/x.dat", "Ribbons c.exe", "\xE9t\xE9.dat", ".hidden"};
    const char* bad[] = {"",       "/setup.exe", "a//b",    "a/",    "..",       "a/../b", ".",     "a\\b",   "C:x",
                         "x:y",    "a*",         "a?",      "a\"b",  "a<b",      "a>b",    "a|b",   "tab\tx", "dot.",
                         "blank ", "CON",        "con.txt", "a/NUL", "Com1.dat", "lpt9",   "clock$"};
    for (const char* n : good) EXPECT_TRUE(onefile::validName(n, std::strlen(n))) << n;
    for (const char* n : bad) EXPECT_FALSE(onefile::validName(n, std::strlen(n))) << n;
    EXPECT_TRUE(onefile::validName("COM10", 5));
    EXPECT_FALSE(onefile::validName(std::string(201, 'a').c_str(), 201));
    EXPECT_FALSE(onefile::validName("a\0b", 3));
}

TEST(Payload, WriterRefusesWhatTheReaderWouldNotTake) {
    EXPECT_THROW(onefile::appendPayload(fakeProgram(), {{"../x", {}, {}}}), std::runtime_error);
    EXPECT_THROW(onefile::appendPayload(bytesOf("not a program"), kFiles), std::runtime_error);
    Bytes signedStub = fakeProgram();
    appendSignature(signedStub, 0);
    EXPECT_THROW(onefile::appendPayload(signedStub, kFiles), std::runtime_error);
    const Bytes once = onefile::appendPayload(fakeProgram(), kFiles);
    EXPECT_THROW(onefile::appendPayload(once, kFiles), std::runtime_error);
    EXPECT_THROW(onefile::appendPayload(fakeProgram(), {{"x.exe", kProgram, deflated(bytesOf("other"))}}),
                 std::runtime_error)
        << "a deflated form that does not give the file back";
}

TEST(Payload, TimeStampIsReadAndSet) {
    Bytes p = onefile::appendPayload(fakeProgram(true), kFiles);
    EXPECT_EQ(onefile::timeStamp(p), 0x5F000000u);
    onefile::setTimeStamp(p, 1700000000u);
    EXPECT_EQ(onefile::timeStamp(p), 1700000000u);
    expectAll(readBack(p));
}

}  // namespace
