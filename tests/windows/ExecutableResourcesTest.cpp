// The resources of the built Ostrevan.exe, read back the way Windows and Explorer read them:
// the version record through the version functions, the icon group and the manifest from the
// file loaded as data. The executables come as arguments: this preset's own, and the 32-bit
// one of the win32 preset, the program that ships (a 32-bit image's resources read the same
// way). Both must be there: the 32-bit one is built first (scripts/test builds win32 before
// win64).
#include "app/resources/ResourceIds.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// Filled by main from the third argument on, each turned into a Windows path: index 0 is this
// preset's executable and index 1 the 32-bit one, matching the test parameters 0 and 1. SetUp
// reads it, so main must fill it before RUN_ALL_TESTS.
std::vector<std::wstring> g_executables;
// The first argument as given, without WindowsPath; std::ifstream opens it directly.
std::string g_committedIcon;

// Returns early for empty text: a zero length makes the size query return 0.
std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    // The first call, with no buffer, only returns the byte count. The second fills a string of
    // exactly that size. Because the length is passed explicitly, no closing zero is added.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), length,
                        nullptr, nullptr);
    return utf8;
}

// Uses the same two passes as ToUtf8: size the buffer first, then convert into it.
std::wstring FromUtf8(const std::string& text) {
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

// CTest hands over the build's paths as this machine names them; Wine's drive Z: is its root.
std::wstring WindowsPath(std::string path) {
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;
    }
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return FromUtf8(path);
}

// Returns an empty vector when the file has no version record or reading it fails; the test treats
// empty as "no record". The handle argument of the size query is not used.
std::vector<char> ReadVersionRecord(const std::wstring& executable) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(executable.c_str(), &ignored);
    std::vector<char> record(size);
    if (size == 0 || !GetFileVersionInfoW(executable.c_str(), 0, size, record.data())) {
        record.clear();
    }
    return record;
}

// Maps the executable with LOAD_LIBRARY_AS_DATAFILE, so its resources can be read without running
// it. module stays null when loading fails, and every test checks that before use. Copying is
// deleted so the destructor frees the module once.
struct LoadedAsData {
    explicit LoadedAsData(const std::wstring& path)
        : module(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~LoadedAsData() {
        if (module) {
            FreeLibrary(module);
        }
    }
    LoadedAsData(const LoadedAsData&) = delete;
    LoadedAsData& operator=(const LoadedAsData&) = delete;

    // FindResourceW takes the name before the type. A missing resource, or one that cannot be
    // locked, gives an empty string. Otherwise the bytes are copied, with the size taken from
    // SizeofResource.
    std::string Resource(LPCWSTR type, LPCWSTR name) const {
        HRSRC found = FindResourceW(module, name, type);
        if (!found) {
            return {};
        }
        const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
        return bytes ? std::string(bytes, SizeofResource(module, found)) : std::string();
    }

    HMODULE module;
};

// EnumResourceNamesW callback. Only integer ids are collected; string-named resources are skipped.
// Returning TRUE lets the enumeration go on to the end.
BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) {
    if (IS_INTRESOURCE(name)) {
        reinterpret_cast<std::vector<ULONG_PTR>*>(names)->push_back(
            reinterpret_cast<ULONG_PTR>(name));
    }
    return TRUE;
}

#pragma pack(push, 2)
// One 14-byte entry of an RT_GROUP_ICON directory (1+1+1+1+2+2+4+2). Packing at 2 keeps the DWORD
// from being padded to a 4-byte boundary. Unlike an .ico file's 16-byte entry, it ends in a
// resource id rather than a file offset.
struct GroupIconEntry {
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bitsPerPixel;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// The images of an .ico file, in its order.
std::vector<std::string> IcoImages(const std::string& file) {
    std::vector<std::string> images;
    // Anything shorter than the 6-byte header yields no images, so the test's count comparison
    // fails.
    if (file.size() < 6) {
        return images;
    }
    // The image count is the little-endian WORD at bytes 4 and 5.
    const auto count = static_cast<unsigned char>(file[4]) | static_cast<unsigned char>(file[5])
                                                                 << 8;
    for (int i = 0; i < count; ++i) {
        // Reads a little-endian 32-bit value: bytes offset+3 down to offset are shifted in, so
        // offset+3 ends up as the high byte.
        const auto at = [&file](std::size_t offset) {
            std::uint32_t value = 0;
            for (int b = 3; b >= 0; --b) {
                value = value << 8 |
                        static_cast<unsigned char>(file[offset + static_cast<std::size_t>(b)]);
            }
            return value;
        };
        // Entries are 16 bytes after the 6-byte header, with the size at +8 and the offset at +12.
        // Example: for i = 1 the entry starts at 22, the size is read at 30 and the offset at 34.
        const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
        images.push_back(file.substr(at(entry + 12), at(entry + 8)));
    }
    return images;
}

// The parameter is an index into g_executables.
class ExecutableResources : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override {
        // Counts as missing when the index was not given or the file's attributes cannot be read.
        // GTEST_FAIL ends SetUp with a fatal failure, so the test body does not run and
        // executable_ stays unset.
        const bool missing =
            GetParam() >= g_executables.size() ||
            GetFileAttributesW(g_executables[GetParam()].c_str()) == INVALID_FILE_ATTRIBUTES;
        // This preset builds its own program before the test; the 32-bit one comes from
        // the win32 preset, which has to be built first.
        if (missing && GetParam() == 0) {
            GTEST_FAIL() << "this preset's executable is missing";
        }
        if (missing) {
            GTEST_FAIL() << "the 32-bit executable "
                         << (GetParam() < g_executables.size() ? ToUtf8(g_executables[GetParam()])
                                                               : std::string("(not given)"))
                         << " is missing: build the win32 preset first (cmake --preset win32 && "
                            "cmake --build --preset win32), as scripts/test does";
        }
        executable_ = g_executables[GetParam()];
    }

    std::wstring executable_;
};

TEST_P(ExecutableResources, VersionRecordHoldsTheProgramIdentity) {
    const std::vector<char> record = ReadVersionRecord(executable_);
    ASSERT_FALSE(record.empty()) << "no version record in " << ToUtf8(executable_);

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root query "\\" yields the VS_FIXEDFILEINFO block.
    ASSERT_TRUE(VerQueryValueW(record.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00030000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00030000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // Four bytes hold exactly one language and code-page pair of WORDs, so the record has a single
    // translation.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0405); // Czech
    EXPECT_EQ(translation[1], 1200);   // Unicode

    const std::map<std::wstring, std::string> expected = {
        {L"FileVersion", "3.0.0.0"},
        {L"ProductVersion", "3.00"},
        {L"FileDescription", "konfigurační program modulu"},
        {L"Comments", "konfigurace modulů QV-815A a QV-817A v.3.00 a vyšší"},
        {L"InternalName", "Ostrevan"},
        {L"OriginalFilename", "Ostrevan"},
        {L"ProductName", "QV-815A, QV-817A"},
    };
    for (const auto& [name, text] : expected) {
        wchar_t* value = nullptr;
        // The block name is built from the translation: 0x0405 and 1200 (0x04B0) give "040504B0".
        const std::wstring path = L"\\StringFileInfo\\040504B0\\" + name;
        ASSERT_TRUE(
            VerQueryValueW(record.data(), path.c_str(), reinterpret_cast<void**>(&value), &length))
            << ToUtf8(name) << " missing";
        // The length counts the closing zero where there is one.
        std::wstring read(value, length);
        if (!read.empty() && read.back() == L'\0') {
            read.pop_back();
        }
        EXPECT_EQ(ToUtf8(read), text) << ToUtf8(name);
    }
    // These two values are only required to exist. A length above 1 means they hold more than a
    // closing zero.
    for (const wchar_t* name : {L"CompanyName", L"LegalCopyright"}) {
        wchar_t* value = nullptr;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040504B0\\") + name;
        EXPECT_TRUE(VerQueryValueW(record.data(), path.c_str(), reinterpret_cast<void**>(&value),
                                   &length) &&
                    length > 1)
            << ToUtf8(name) << " missing or empty";
    }
}

TEST_P(ExecutableResources, IconGroupHoldsTheCommittedIconInFourSizes) {
    const LoadedAsData image(executable_);
    ASSERT_NE(image.module, nullptr) << GetLastError();

    // Explorer shows the first icon group; the program's is the only one.
    std::vector<ULONG_PTR> groups;
    // Group-icon ids land in groups through CollectName.
    EnumResourceNamesW(image.module, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, CollectName,
                       reinterpret_cast<LONG_PTR>(&groups));
    // Equality with a one-element vector means there is exactly one numeric group, and its id is
    // OSTREVAN_PROGRAM_ICON.
    ASSERT_EQ(groups, std::vector<ULONG_PTR>{OSTREVAN_PROGRAM_ICON});

    const std::string group =
        image.Resource(MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(OSTREVAN_PROGRAM_ICON));
    ASSERT_GE(group.size(), 6u);
    // Only the low byte of the count WORD is read; the expected 4 fits in it.
    const auto count = static_cast<std::size_t>(static_cast<unsigned char>(group[4]));
    ASSERT_EQ(count, 4u);
    // 6 + 4 × 14 = 62 bytes: the header plus four packed entries, with nothing more.
    ASSERT_EQ(group.size(), 6 + count * sizeof(GroupIconEntry));

    std::string committedFile;
    {
        // A file that cannot be opened leaves committedFile empty. IcoImages then returns no
        // images, and the next assertion fails.
        std::ifstream in(g_committedIcon, std::ios::binary);
        committedFile.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::vector<std::string> committed = IcoImages(committedFile);
    ASSERT_EQ(committed.size(), count) << "committed icon " << g_committedIcon;

    // Entries are compared by position, so both the group and the committed .ico must list their
    // images as 16, 32, 48 and 256.
    const int sizes[] = {16, 32, 48, 256};
    for (std::size_t i = 0; i < count; ++i) {
        GroupIconEntry entry{};
        std::memcpy(&entry, group.data() + 6 + i * sizeof(GroupIconEntry), sizeof entry);
        // A width byte of 0 stands for 256, which does not fit in a BYTE.
        const int side = entry.width == 0 ? 256 : entry.width;
        EXPECT_EQ(side, sizes[i]);
        EXPECT_EQ(entry.height, entry.width);
        EXPECT_EQ(entry.bitsPerPixel, 32);
        const std::string icon =
            image.Resource(MAKEINTRESOURCEW(3) /* RT_ICON */, MAKEINTRESOURCEW(entry.id));
        EXPECT_EQ(icon.size(), entry.bytes) << side << " px";
        // The whole image is compared byte for byte with the image at the same position in the
        // committed file.
        EXPECT_TRUE(icon == committed[i]) << side << " px differs from the committed icon";
    }
}

TEST_P(ExecutableResources, ManifestAsksForCommonControls6WithoutElevation) {
    const LoadedAsData image(executable_);
    ASSERT_NE(image.module, nullptr) << GetLastError();
    const std::string manifest =
        image.Resource(MAKEINTRESOURCEW(24) /* RT_MANIFEST */, MAKEINTRESOURCEW(1));
    ASSERT_FALSE(manifest.empty()) << "no manifest 1";

    EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos);
    const std::size_t dependency = manifest.find("<dependentAssembly>");
    ASSERT_NE(dependency, std::string::npos);
    // Takes the text from the first opening tag to the first closing tag. If there is no closing
    // tag, find gives npos and substr keeps the rest of the manifest.
    const std::string assembly =
        manifest.substr(dependency, manifest.find("</dependentAssembly>") - dependency);
    EXPECT_NE(assembly.find("name=\"Microsoft.Windows.Common-Controls\""), std::string::npos);
    EXPECT_NE(assembly.find("version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(assembly.find("publicKeyToken=\"6595b64144ccf1df\""), std::string::npos);
    EXPECT_NE(manifest.find(">true</dpiAware>"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(ThisPresetAndThe32BitOne, ExecutableResources,
                         ::testing::Values(std::size_t{0}, std::size_t{1}),
                         [](const ::testing::TestParamInfo<std::size_t>& param) {
                             // Gives the instances readable names instead of 0 and 1.
                             return param.param == 0 ? "ThisPreset" : "Win32";
                         });

} // namespace

// executable-resources <committed Ostrevan.ico> <Ostrevan.exe> [<32-bit Ostrevan.exe>]
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already removed gtest's flags from argv, so only the positional arguments
    // are counted here.
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <Ostrevan.ico> <Ostrevan.exe> [<Ostrevan.exe>]\n", argv[0]);
        return 2;
    }
    g_committedIcon = argv[1];
    // The 32-bit executable is optional here. When it is absent, the Win32 instance fails in SetUp
    // with "(not given)".
    for (int i = 2; i < argc; ++i) {
        g_executables.push_back(WindowsPath(argv[i]));
    }
    return RUN_ALL_TESTS();
}
