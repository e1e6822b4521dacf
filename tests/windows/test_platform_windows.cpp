// The Windows platform layer, and the conversion run over it, under Wine:
// names, the command line, the system's errors, the exclusive and hidden
// temporary, a .PGN that cannot be replaced, and the stop cleanup.

#include "check.h"
#include "fake_services.h"
#include "files.h"
#include "module1.h"
#include "platform.h"
#include "windows_extras.h"
#include "worked_example.h"

#include <algorithm>
#include <string>
#include <vector>

#include <windows.h>

using namespace Kestrov;
using namespace Kestrov::Testing;

namespace {

constexpr std::string_view OldOutput = "an older PGN\r\n";

bool WriteWholeFile(const std::wstring& path, std::string_view bytes) {
    Platform::File file;
    if (Platform::CreateNew(path, file).failed() || Platform::Write(file, bytes).failed())
        return false;
    // CreateNew makes a hidden temporary; a test's input is an ordinary file.
    return !file.Close().failed() && SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

std::string ReadWholeFile(const std::wstring& path) {
    Platform::File file;
    std::int64_t size = 0;
    if (Platform::OpenForReading(path, file, size).failed())
        return "<unreadable>";
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    if (Platform::Read(file, bytes.data(), bytes.size(), got).failed())
        return "<unreadable>";
    bytes.resize(got);
    return bytes;
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Utf8(std::wstring_view text) {
    return Platform::Utf8FromWide(text);
}

} // namespace

TEST_CASE("a file name starts after the last separator or a drive") {
    struct Row {
        std::wstring_view path;
        std::size_t start;
    };
    constexpr Row rows[] = {
        {L"set1.fen", 0},
        {L"C:\\Problems\\set1.fen", 12},
        {L"C:/Problems/set1.fen", 12},
        {L"Problems\\old/set1.fen", 13},
        {L"C:set1.fen", 2},
        {L"\\\\server\\share\\set1.fen", 15},
        {L"1:set1.fen", 0},
        {L"C:\\Problems\\", 12},
    };
    for (const Row& row : rows)
        CHECK_ROW(Utf8(row.path), CHECK_EQ(Platform::FileNameStart(row.path), row.start));
}

TEST_CASE("the command line starts after the program's name and the blanks after it") {
    struct Row {
        const wchar_t* whole;
        std::wstring_view rest;
    };
    constexpr Row rows[] = {
        {L"kestrov.exe /NOUI set1.fen", L"/NOUI set1.fen"},
        {L"\"C:\\Program Files\\Kestrov\\kestrov.exe\" /noui \"my set.fen\"",
         L"/noui \"my set.fen\""},
        {L"\"kestrov.exe\"/NOUI set1.fen", L"/NOUI set1.fen"},
        {L"kestrov.exe \t /NOUI  two blanks ", L"/NOUI  two blanks "},
        {L"kestrov.exe", L""},
        {L"kestrov.exe   ", L""},
        {L"\"unterminated name /NOUI x", L""},
        {L"", L""},
    };
    for (const Row& row : rows)
        CHECK_ROW(Utf8(row.whole), CHECK_EQ(Platform::CommandLineAfterProgramName(row.whole),
                                            std::wstring(row.rest)));
}

TEST_CASE("a system error has the system's code and text, without the text's line end") {
    for (const unsigned long code :
         {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_DIRECTORY}) {
        const SystemError error = Platform::SystemErrorOf(code);
        CHECK_ROW(std::to_string(code), {
            CHECK_EQ(error.code, static_cast<int>(code));
            CHECK(!error.description.empty());
            CHECK(error.description.find_first_of("\r\n") == std::string::npos);
            CHECK(!error.description.ends_with(' '));
        });
    }
    CHECK_EQ(Platform::SystemErrorOf(0x2345678).description, "Unknown error 36984440");
    CHECK_EQ(Platform::OutOfMemoryError().code, ERROR_NOT_ENOUGH_MEMORY);
}

TEST_CASE("UTF-16 and UTF-8 convert both ways, unpaired halves as U+FFFD") {
    const std::wstring text = L"\u00e9tude \u0416 \u00df \U0001F600";
    CHECK_EQ(Platform::Utf8FromWide(text), "\xc3\xa9tude \xd0\x96 \xc3\x9f \xf0\x9f\x98\x80");
    CHECK_EQ(Platform::WideFromUtf8(Platform::Utf8FromWide(text)), text);
    CHECK_EQ(Platform::Utf8FromWide(std::wstring(1, wchar_t(0xd800))), "\xef\xbf\xbd");
}

TEST_CASE("opening refuses a missing file and a folder with the system's errors") {
    TempFolder folder;
    REQUIRE(CreateDirectoryW((folder / L"folder.fen").c_str(), nullptr));
    Platform::File file;
    std::int64_t size = -1;
    CHECK_EQ(Platform::OpenForReading(folder / L"none.fen", file, size).code, ERROR_FILE_NOT_FOUND);
    CHECK_EQ(Platform::OpenForReading(folder / L"none\\set1.fen", file, size).code,
             ERROR_PATH_NOT_FOUND);
    CHECK_EQ(Platform::OpenForReading(folder / L"folder.fen", file, size).code, ERROR_DIRECTORY);
    CHECK(!file.IsOpen());

    REQUIRE(WriteWholeFile(folder / L"set1.fen", WorkedExample));
    REQUIRE(!Platform::OpenForReading(folder / L"set1.fen", file, size).failed());
    CHECK_EQ(size, static_cast<std::int64_t>(WorkedExample.size()));
}

TEST_CASE("a new file is created only where no file of that name exists") {
    TempFolder folder;
    Platform::File first;
    Platform::File second;
    REQUIRE(!Platform::CreateNew(folder / L"t.tmp", first).failed());
    const SystemError again = Platform::CreateNew(folder / L"T.TMP", second);
    CHECK(Platform::IsAlreadyExists(again));
    CHECK(!second.IsOpen());
}

TEST_CASE("a conversion writes a visible .PGN and leaves no temporary") {
    struct Row {
        std::wstring_view input;
        std::wstring_view output;
    };
    constexpr Row rows[] = {
        {L"set1.fen", L"SET1.PGN"},
        {L"\u00e9tude \u0434.Fen", L"\u00c9TUDE \u0414.PGN"},
    };
    for (const Row& row : rows) {
        CHECK_ROW(Utf8(row.input), {
            TempFolder folder;
            REQUIRE(WriteWholeFile(folder / row.input, WorkedExample));
            FakeServices services;
            const RunReport report = Convert(folder / row.input, services);
            CHECK(report.outcome == RunOutcome::Written);
            CHECK(!report.message);
            CHECK(!services.progress.empty() && services.progress.back() == "100 %");
            CHECK_EQ(ReadWholeFile(folder / row.output), WorkedOutput);
            // The temporary was hidden; the finished file must not be.
            const DWORD attributes = GetFileAttributesW((folder / row.output).c_str());
            CHECK_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY), 0ul);
            CHECK_EQ(Entries(folder.Path()).size(), 2u);
        });
    }
}

TEST_CASE("a .PGN that cannot be replaced is kept, with the system's error and no temporary") {
    struct Row {
        const char* name;
        bool readOnly;
        bool heldOpen;
        int code;
        int otherCode; // what some systems say instead
    };
    // Windows refuses to replace a file in use with "Access is denied" or a
    // sharing violation, depending on how it is held.
    constexpr Row rows[] = {
        {"read-only", true, false, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
        {"held open by another program", false, true, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION},
    };
    for (const Row& row : rows) {
        CHECK_ROW(row.name, {
            TempFolder folder;
            REQUIRE(WriteWholeFile(folder / L"set1.fen", WorkedExample));
            REQUIRE(WriteWholeFile(folder / L"SET1.PGN", OldOutput));
            if (row.readOnly)
                REQUIRE(
                    SetFileAttributesW((folder / L"SET1.PGN").c_str(), FILE_ATTRIBUTE_READONLY));
            // Open as an editor may hold it: no sharing at all.
            const HANDLE holder = row.heldOpen
                                      ? CreateFileW((folder / L"SET1.PGN").c_str(), GENERIC_READ, 0,
                                                    nullptr, OPEN_EXISTING, 0, nullptr)
                                      : INVALID_HANDLE_VALUE;
            REQUIRE(row.heldOpen == (holder != INVALID_HANDLE_VALUE));

            FakeServices services;
            const RunReport report = Convert(folder / L"set1.fen", services);
            if (holder != INVALID_HANDLE_VALUE)
                CloseHandle(holder);
            CHECK(report.outcome == RunOutcome::Failed);
            REQUIRE(report.message.has_value());
            const std::string& message = report.message->text;
            const std::string prefix = "Error " + std::to_string(row.code) + "\r\n";
            const std::string otherPrefix = "Error " + std::to_string(row.otherCode) + "\r\n";
            CHECK(message.starts_with(prefix) || message.starts_with(otherPrefix));
            CHECK(message.size() > std::max(prefix.size(), otherPrefix.size()));
            CHECK(!services.progress.empty() && services.progress.back() == "0%");
            CHECK_EQ(ReadWholeFile(folder / L"SET1.PGN"), OldOutput);
            CHECK_EQ(Entries(folder.Path()).size(), 2u);
        });
    }
}

TEST_CASE("the stop cleanup removes a named temporary, even while it is open") {
    TempFolder folder;
    const std::wstring named = folder / L".SET1.PGN.1.tmp";
    const std::wstring kept = folder / L".SET1.PGN.2.tmp";

    const int namedSlot = Platform::RemoveOnStop(named);
    REQUIRE(namedSlot >= 0);
    Platform::File open;
    REQUIRE(!Platform::CreateNew(named, open).failed());
    REQUIRE(!Platform::Write(open, "half a record").failed());

    const int keptSlot = Platform::RemoveOnStop(kept);
    REQUIRE(keptSlot >= 0);
    REQUIRE(WriteWholeFile(kept, "renamed already"));
    Platform::KeepOnStop(keptSlot);

    Platform::RemovePendingTemporaries();
    (void)open.Close(); // a file removed while open goes when its last handle closes
    CHECK(!Exists(named));
    CHECK(Exists(kept));
    Platform::KeepOnStop(namedSlot); // already forgotten: no effect
}

TEST_CASE("the stop cleanup has a fixed number of slots and refuses an overlong path") {
    std::vector<int> slots;
    for (int slot = Platform::RemoveOnStop(L"x.tmp"); slot >= 0;
         slot = Platform::RemoveOnStop(L"x.tmp"))
        slots.push_back(slot);
    CHECK(slots.size() >= 2u); // a drop during a run starts a second run
    for (const int slot : slots)
        Platform::KeepOnStop(slot);
    CHECK(Platform::RemoveOnStop(std::wstring(40000, L'x')) < 0);
    const int again = Platform::RemoveOnStop(L"x.tmp");
    CHECK(again >= 0);
    Platform::KeepOnStop(again);
}
