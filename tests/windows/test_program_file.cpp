// What kestrov.exe carries, read back the way Windows reads it: the version
// record (GetFileVersionInfoW), the icon, both pictures and the manifest.
// The program is named by KESTROV_PROGRAM (a Unix path does: Wine's drive Z:).

#include "check.h"
#include "wine_path.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <windows.h>

namespace {

// Reads KESTROV_PROGRAM and turns a Unix path into a Z: path through WindowsPath. An unset
// variable gives an empty path, which stops the tests when they REQUIRE the path or the loaded
// file.
std::wstring ProgramPath() {
    const wchar_t* value = _wgetenv(L"KESTROV_PROGRAM");
    return Kestrov::Testing::WindowsPath(value ? value : L"");
}

// Keeps each UTF-16 unit below 0x80 as its own byte and turns every other unit into '?', so
// "Kestrov" stays as it is while "©" becomes "?". It is only fit for comparing with ASCII
// expectations and for row labels.
std::string Narrow(std::wstring_view text) {
    std::string result;
    for (const wchar_t c : text)
        result += c < 0x80 ? static_cast<char>(c) : '?';
    return result;
}

// A loaded program file whose resources can be looked at, not run.
class Resources {
  public:
    // Loaded as a data file and image resource, so its resources can be found but none of its code
    // runs. module_ is null when loading fails, and Loaded reports that.
    explicit Resources(const std::wstring& path)
        : module_(LoadLibraryExW(path.c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~Resources() {
        if (module_)
            FreeLibrary(module_);
    }
    // Copying is deleted because two copies would free the same module twice.
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    bool Loaded() const { return module_ != nullptr; }

    // Takes the type before the name, the reverse of FindResourceW's order. A failure at find,
    // load or lock gives an empty view. The view points into the loaded module, so it is valid
    // only while this object lives.
    std::string_view Bytes(const wchar_t* type, const wchar_t* name) const {
        const HRSRC found = FindResourceW(module_, name, type);
        const HGLOBAL loaded = found ? LoadResource(module_, found) : nullptr;
        const void* bytes = loaded ? LockResource(loaded) : nullptr;
        if (!bytes)
            return {};
        return {static_cast<const char*>(bytes), SizeofResource(module_, found)};
    }

  private:
    HMODULE module_;
};

} // namespace

TEST_CASE("the version record names Kestrov, its version, makers, licence and U.S. English") {
    const std::wstring path = ProgramPath();
    REQUIRE(!path.empty());
    DWORD ignored = 0;
    // GetFileVersionInfoSizeW gives 0 when the file has no version record, which ends the test
    // here. Its second argument is set but never read.
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    REQUIRE(size > 0);
    std::vector<char> record(size);
    REQUIRE(GetFileVersionInfoW(path.c_str(), 0, size, record.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    REQUIRE(VerQueryValueW(record.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const auto part = [](DWORD word, int shift) { return (word >> shift) & 0xffff; };
    const std::string numbers = std::to_string(part(fixed->dwFileVersionMS, 16)) + "." +
                                std::to_string(part(fixed->dwFileVersionMS, 0)) + "." +
                                std::to_string(part(fixed->dwFileVersionLS, 16)) + "." +
                                std::to_string(part(fixed->dwFileVersionLS, 0));
    CHECK_EQ(numbers, KESTROV_VERSION_NUMBERS);
    // The product version must equal the file version in both halves.
    CHECK_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    CHECK_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    CHECK_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    struct Translation {
        WORD language;
        WORD codePage;
    }* translation = nullptr;
    // The entry is read as pairs of language and code page WORDs, and only the first pair is
    // checked.
    REQUIRE(VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation",
                           reinterpret_cast<void**>(&translation), &length));
    CHECK_EQ(translation->language, 0x409); // U.S. English
    CHECK_EQ(translation->codePage, 1200);  // Unicode

    struct Row {
        const wchar_t* key;
        std::string_view value;
    };
    const Row rows[] = {
        {L"ProductName", "Kestrov"},
        {L"InternalName", "Kestrov"},
        {L"FileDescription", "Kestrov FEN to PGN converter"}, // Task Manager's name
        {L"CompanyName", "The Kestrov developers"},
        {L"LegalCopyright", "Copyright (c) 2026 The Kestrov developers; MIT License"},
        {L"OriginalFilename", "kestrov.exe"},
        {L"FileVersion", KESTROV_VERSION_TEXT},
        {L"ProductVersion", KESTROV_VERSION_TEXT},
    };
    for (const Row& row : rows) {
        wchar_t* value = nullptr;
        // "040904B0" is language 0409 followed by code page 04B0 (1200) in hex, the same pair
        // checked in the translation entry. A record built for another pair would find none of
        // these strings.
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + row.key;
        CHECK_ROW(Narrow(row.key), {
            REQUIRE(VerQueryValueW(record.data(), key.c_str(), reinterpret_cast<void**>(&value),
                                   &length));
            CHECK_EQ(Narrow(value), row.value);
        });
    }
}

TEST_CASE("the program carries its icon, both pictures and its manifest") {
    const Resources resources(ProgramPath());
    REQUIRE(resources.Loaded());
    CHECK(!resources.Bytes(RT_GROUP_ICON, MAKEINTRESOURCEW(1)).empty());
    // Both background pictures, at normal and doubled resolution, must be present as raw data.
    for (const wchar_t* name : {L"BACKGROUND", L"BACKGROUND2X"}) {
        const std::string_view jpeg = resources.Bytes(RT_RCDATA, name);
        CHECK_ROW(Narrow(name), CHECK(jpeg.starts_with("\xff\xd8\xff"))); // a JPEG's first bytes
    }
    // Searched as raw bytes, not parsed as XML. Each wanted text only has to appear somewhere, so
    // where it sits in the manifest is not checked. A missing manifest gives an empty view, and
    // every row then fails.
    const std::string_view manifest = resources.Bytes(RT_MANIFEST, MAKEINTRESOURCEW(1));
    for (const std::string_view wanted :
         {"PerMonitorV2", "true/pm", "Microsoft.Windows.Common-Controls", "asInvoker",
          "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true"})
        CHECK_ROW(wanted, CHECK(manifest.find(wanted) != std::string_view::npos));
}
