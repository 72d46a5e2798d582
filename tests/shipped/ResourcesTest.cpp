// What each shipped program carries for today's Windows: the manifest (and
// its execution level), the version resource, the icon; and no string 1 in
// the launcher, which the screen saver dialog would show as every saver's name.
#include <gtest/gtest.h>
#include "tests/support/TestSupport.h"

namespace {

// A program's resources, read without running it.
class Resources {
public:
    explicit Resources(const std::string& path)
        : module_(LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~Resources() {
        if (module_) FreeLibrary(module_);
    }
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    bool Loaded() const { return module_ != nullptr; }
    // The bytes of a resource; "" when there is none.
    std::string Bytes(LPCSTR type, LPCSTR name) const {
        HRSRC found = FindResourceA(module_, name, type);
        if (!found) return std::string();
        HGLOBAL data = LoadResource(module_, found);
        const char* bytes = static_cast<const char*>(LockResource(data));
        return bytes ? std::string(bytes, SizeofResource(module_, found)) : std::string();
    }
    bool HasString(UINT id) const {
        char text[256];
        return LoadStringA(module_, id, text, sizeof text) > 0;
    }

private:
    HMODULE module_;
};

std::string Beside(const std::string& name) {
    return ts::ThisExeDir() + "\\" + name;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A value of the version resource's English string table.
std::string VersionString(const std::string& path, const std::string& key) {
    DWORD ignored = 0, size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (!size) return std::string();
    std::string block(size, '\0');
    if (!GetFileVersionInfoA(path.c_str(), 0, size, &block[0])) return std::string();
    void* value = nullptr;
    UINT length = 0;
    std::string query = "\\StringFileInfo\\040904E4\\" + key;
    if (!VerQueryValueA(block.data(), query.c_str(), &value, &length) || !length) return std::string();
    return std::string(static_cast<const char*>(value), length - 1);
}

VS_FIXEDFILEINFO FixedVersion(const std::string& path) {
    VS_FIXEDFILEINFO info = {};
    DWORD ignored = 0, size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    std::string block(size, '\0');
    void* value = nullptr;
    UINT length = 0;
    if (size && GetFileVersionInfoA(path.c_str(), 0, size, &block[0]) &&
        VerQueryValueA(block.data(), "\\", &value, &length) && length >= sizeof info)
        info = *static_cast<VS_FIXEDFILEINFO*>(value);
    return info;
}

struct ProgramCase {
    const char* file;
    const char* level;  // requested execution level; null: no manifest expected
    bool icon;
    bool version;
    const char* description;
};

class Program : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(Program, CarriesItsManifestVersionAndIcon) {
    const ProgramCase& c = GetParam();
    Resources res(Beside(c.file));
    ASSERT_TRUE(res.Loaded()) << c.file;

    std::string manifest = res.Bytes(MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1));
    if (c.level) {
        EXPECT_TRUE(Contains(manifest, std::string("level=\"") + c.level + "\"")) << manifest;
        EXPECT_TRUE(Contains(manifest, "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""));
        for (const char* os : {"e2011457-1546-43c5-a5fe-008deee3d3f0", "35138b9a-5d96-4fbd-8e2d-a2440225f93a",
                               "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38", "1f676c76-80e1-4239-95bb-83d0f6d0da78",
                               "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"})
            EXPECT_TRUE(Contains(manifest, std::string("{") + os + "}")) << os;
        EXPECT_TRUE(Contains(manifest, ">true</dpiAware>"));
    }

    if (c.version) {
        VS_FIXEDFILEINFO fixed = FixedVersion(Beside(c.file));
        EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
        EXPECT_NE(fixed.dwFileVersionMS, 0u);
        EXPECT_EQ(VersionString(Beside(c.file), "FileDescription"), c.description);
        EXPECT_FALSE(VersionString(Beside(c.file), "FileVersion").empty());
    }

    EXPECT_EQ(!res.Bytes(RT_GROUP_ICON, "MAINICON").empty(), c.icon);
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, Program,
    ::testing::Values(ProgramCase{"setup.exe", "requireAdministrator", true, true, "Screen saver setup"},
                      ProgramCase{"launcher.exe", "asInvoker", true, true, "Screen saver launcher"},
                      ProgramCase{"UNZDLL.DLL", nullptr, false, true, "Unzip library"},
                      ProgramCase{"onefile.exe", "asInvoker", true, true, "Screen saver setup"},
                      ProgramCase{"ribbons.exe", "asInvoker", false, false, ""}),
    [](const ::testing::TestParamInfo<ProgramCase>& info) {
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

// The screen saver dialog names a saver by its string 1, else by its file
// name; one launcher serves every saver, so it must have none.
TEST(Shipped, LauncherHasNoStringOne) {
    Resources res(Beside("launcher.exe"));
    ASSERT_TRUE(res.Loaded());
    EXPECT_FALSE(res.HasString(1));
    EXPECT_TRUE(res.Bytes(RT_STRING, MAKEINTRESOURCEA(1)).empty());
}

}  // namespace
