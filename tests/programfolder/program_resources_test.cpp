// The resources of every program of the staged program folder, read from the
// built files: the icon "APPICON", a manifest asking for version 6 of the
// common controls and for administrator rights (the engine runs with its
// starter's rights), and a version block where the program has one. Every
// executable at the top of the folder must be one of the programs named here.
#include "libs/win32/scoped_handles.h"
#include "tests/support/program_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace veltrane::testing {
namespace {

namespace fs = std::filesystem;

// What one staged program must carry. A null description also means that internalName is not
// looked at, because the test returns before the version checks.
struct ProgramCase {
    const wchar_t* file;
    const char* level;              // requestedExecutionLevel
    const wchar_t* description;     // FileDescription of the version block; nullptr: no block
    const wchar_t* internalName;
};

// One table feeds both the resource test and the folder check at the end, so a program added to
// the folder needs a row here. Two entries have the extension .dll but are programs all the same.
constexpr ProgramCase kPrograms[] = {
    {L"Veltrane.exe", "requireAdministrator", L"Veltrane - Malware Security Suite", L"Veltrane"},
    {L"Update.exe", "requireAdministrator", L"Veltrane Updater", L"Update"},
    {L"Uninstall.exe", "requireAdministrator", L"Veltrane Uninstaller", L"Uninstall"},
    {L"Quenlit.dll", "requireAdministrator", L"Veltrane Help Viewer", L"Quenlit"},
    {L"Drovask.exe", "requireAdministrator", nullptr, nullptr},
    {L"Engine.dll", "asInvoker", nullptr, nullptr},
};

// GoogleTest finds this function by its name and parameter type, and prints the file name instead
// of the raw bytes of the struct.
void PrintTo(const ProgramCase& c, std::ostream* out) { *out << fs::path(c.file).string(); }

// Reads the manifest stored under resource id 1, the usual id for a program's own manifest. Gives
// an empty string when there is none.
std::string Manifest(HMODULE module) {
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    if (!found) return {};
    const char* text = static_cast<const char*>(LockResource(LoadResource(module, found)));
    // Resource data has no closing null, so the length must come from SizeofResource.
    return text ? std::string(text, SizeofResource(module, found)) : std::string();
}

// Reads one string of the version block, or an empty text when the block lacks it. In the query,
// 0409 is US English and 04b0 is code page 1200, Unicode; strings stored under another language
// are not found.
std::wstring VersionText(const std::vector<char>& block, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
    if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || !value) return {};
    // The value points into the block, so it is copied into the returned string and outlives the
    // block.
    return static_cast<const wchar_t*>(value);
}

std::vector<char> VersionBlock(const fs::path& program) {
    const DWORD size = GetFileVersionInfoSizeW(program.wstring().c_str(), nullptr);
    std::vector<char> block(size);
    // A size of 0 means the file has no version information; that and a failed read both give an
    // empty vector.
    if (size == 0 || !GetFileVersionInfoW(program.wstring().c_str(), 0, size, block.data())) return {};
    return block;
}

// A PE image that is not a library: a program, whatever its extension.
bool IsProgramImage(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Only the first 4096 bytes are read, so the PE headers must begin within them for the file to
    // count as a program.
    std::vector<char> head(4096);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    const size_t got = static_cast<size_t>(in.gcount());
    IMAGE_DOS_HEADER dos{};
    if (got < sizeof dos) return false;
    std::memcpy(&dos, head.data(), sizeof dos);
    const size_t at = static_cast<size_t>(dos.e_lfanew);
    // The signature and file header must lie inside the bytes read: headers at offset 248 need 248
    // + 4 + 20 = 272 bytes.
    if (dos.e_magic != IMAGE_DOS_SIGNATURE || at + sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER) > got) return false;
    DWORD signature = 0;
    IMAGE_FILE_HEADER header{};
    // Copied out instead of read through a cast pointer, as the offset in the file need not suit
    // the alignment of the types.
    std::memcpy(&signature, head.data() + at, sizeof signature);
    std::memcpy(&header, head.data() + at + sizeof signature, sizeof header);
    // The DLL flag in the header decides, not the extension, which is how Engine.dll and
    // Quenlit.dll can count as programs.
    return signature == IMAGE_NT_SIGNATURE && (header.Characteristics & IMAGE_FILE_DLL) == 0;
}

class ProgramResources : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramResources, IconManifestAndVersionBlock) {
    const ProgramCase& c = GetParam();
    const fs::path program = StagedProgramFolder() / c.file;
    // Loaded as a data file, the image gives access to its resources without running any of its
    // code. The scoped handle keeps it loaded while they are read.
    const win32::ScopedModule module(LoadLibraryExW(program.wstring().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(module) << program.string();
    EXPECT_TRUE(FindResourceW(module.get(), L"APPICON", RT_GROUP_ICON));

    const std::string manifest = Manifest(module.get());
    ASSERT_FALSE(manifest.empty()) << "no manifest";
    // The closing quote is part of the search, so a longer level name that merely starts the same
    // does not match.
    EXPECT_NE(manifest.find(std::string("level=\"") + c.level + "\""), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos)
        << manifest;

    if (!c.description) return;
    const std::vector<char> block = VersionBlock(program);
    ASSERT_FALSE(block.empty()) << "no version block";
    EXPECT_EQ(VersionText(block, L"FileDescription"), c.description);
    EXPECT_EQ(VersionText(block, L"InternalName"), c.internalName);
    // The original name must equal the staged file name, so renaming a program means changing its
    // version block too.
    EXPECT_EQ(VersionText(block, L"OriginalFilename"), c.file);
    EXPECT_EQ(VersionText(block, L"ProductName"), L"Veltrane");
}

// Names each case after the file without its extension, such as "Veltrane". GoogleTest requires
// these names to be unique and free of dots.
INSTANTIATE_TEST_SUITE_P(EveryProgram, ProgramResources, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return fs::path(info.param.file).stem().string(); });

TEST(ProgramFolderPrograms, EveryProgramOfTheFolderIsChecked) {
    std::set<std::wstring> programs;
    // Looks at the top of the folder only, without going into subfolders.
    for (const auto& entry : fs::directory_iterator(StagedProgramFolder()))
        if (entry.is_regular_file() && IsProgramImage(entry.path())) programs.insert(entry.path().filename().wstring());
    std::set<std::wstring> named;
    for (const ProgramCase& c : kPrograms) named.insert(c.file);
    // Comparing whole sets fails both ways: for a program without a row in the table and for a row
    // without a program.
    EXPECT_EQ(programs, named);
}

}  // namespace
}  // namespace veltrane::testing
