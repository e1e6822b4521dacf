// The Windows platform layer, and the conversion run over it, under Wine:
// names, the command line, the system's errors, the exclusive and hidden
// temporary, a .PGN that cannot be replaced, and the stop cleanup.

#include "check.h"
#include "fake_services.h"
#include "files.h"
#include "input_file.h"
#include "module1.h"
#include "platform.h"
#include "windows_extras.h"
#include "worked_example.h"

#include <algorithm>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include <sddl.h>
#include <shellapi.h>

using namespace Kestrov;
using namespace Kestrov::Testing;

namespace {

// Bytes of a .PGN that exists before a run. The cases where a replacement fails or is abandoned
// read the file back and expect exactly these bytes.
constexpr std::string_view OldOutput = "an older PGN\r\n";

// Creates the file or empties an existing one, with no sharing, and hands the raw handle to
// Platform::File so the bytes go through the layer's own Write. The result is true only when both
// the write and the close succeed.
bool WriteWholeFile(const std::wstring& path, std::string_view bytes) {
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    // Platform::File takes the handle as an integer, hence the cast from HANDLE to std::intptr_t.
    Platform::File file(reinterpret_cast<std::intptr_t>(handle));
    return !Platform::Write(file, bytes).Failed() && !file.Close().Failed();
}

// Opens through the platform layer, which reports the size, then reads once into a buffer of that
// size and trims it to what the read returned. Any failure gives the text "<unreadable>", which
// none of the expected contents equals, so a CHECK_EQ against it fails and shows a readable value.
std::string ReadWholeFile(const std::wstring& path) {
    Platform::File file;
    std::int64_t size = 0;
    if (Platform::OpenForReading(path, file, size).Failed())
        return "<unreadable>";
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    if (Platform::Read(file, bytes.data(), bytes.size(), got).Failed())
        return "<unreadable>";
    bytes.resize(got);
    return bytes;
}

// CHECK_ROW labels are narrow strings, so wide paths are turned into UTF-8 through the layer's own
// converter.
std::string Utf8(std::wstring_view text) {
    return Platform::Utf8FromWide(text);
}

} // namespace

// Each row gives the index where the name begins. In "C:\Problems\set1.fen" the last backslash is
// at 11, so the name starts at 12. "Problems\old/set1.fen" shows that a slash counts too (9 + 4 =
// 13). "C:set1.fen" starts after the drive's colon, at 2, but "1:set1.fen" stays at 0 because a
// digit is not a drive letter. A path ending in a separator gives its own length, which is an
// empty name.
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

// A quoted program name ends at its closing quote even with no blank after it. Blanks and tabs
// after the name are skipped, but those inside the rest and at its end are kept. An unterminated
// quote swallows the whole line, so nothing follows it, and an empty line gives empty text.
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

// The expected split comes from CommandLineToArgvW itself, so the rows are only inputs. They cover
// backslashes before and away from quotes, doubled quotes inside and outside a quoted part, an
// unterminated quote, non-ASCII names, and lines that are empty or only blanks.
TEST_CASE("the arguments split as the system's CommandLineToArgvW splits them") {
    constexpr const wchar_t* lines[] = {
        L"-b set1.fen",
        L"  -b\t set1.fen  ",
        L"\"my set.fen\" other",
        L"\"a.fen \"",
        L"a\"b c\"d e",
        L"\"\"",
        L"a \"\" b",
        L"\"\"\"\"",
        L"\"a\"\"b\"",
        L"\"a\"\"\"b\"",
        L"a\"\"\"\"\"\"b c",
        L"C:\\Problems\\",
        L"\"C:\\Problems\\\" next",
        L"\"C:\\Problems\\\\\" next",
        L"a\\\\\\\"b c",
        L"a\\\\b\\ c",
        L"\"unterminated quote",
        L"tail\"",
        L"ñandú.fen 棋.fen",
        L"",
        L"   ",
    };
    for (const wchar_t* line : lines) {
        // The system's own, from a whole command line with a program's name.
        const std::wstring whole = std::wstring(L"kestrov.exe ") + line;
        // A program's name goes first because CommandLineToArgvW reads its first item by other
        // rules than the rest. Item 0 is then dropped, so "kestrov.exe " with an empty line gives
        // a single item and an empty list to compare.
        int count = 0;
        wchar_t** split = CommandLineToArgvW(whole.c_str(), &count);
        std::vector<std::wstring> system;
        // The loop also guards against a null result, which leaves the system's list empty.
        for (int i = 1; split && i < count; ++i)
            system.emplace_back(split[i]);
        LocalFree(split);
        CHECK_ROW(Utf8(line), CHECK(Platform::SplitArguments(line) == system));
    }
}

TEST_CASE("a path from the command line drops blanks and dots at its end, as the system does") {
    struct Row {
        std::wstring_view given;
        std::wstring_view kept;
    };
    constexpr Row rows[] = {
        {L"set1.fen", L"set1.fen"},
        {L"set1.fen ", L"set1.fen"},
        {L"set1.fen.", L"set1.fen"},
        {L"set1.fen. . ", L"set1.fen"},
        {L"C:\\Problems\\set1.fen .", L"C:\\Problems\\set1.fen"},
        {L"..", L".."},
        {L"C:\\Problems\\.. ", L"C:\\Problems\\.."},
        {L"\\\\?\\C:\\set1.fen.", L"\\\\?\\C:\\set1.fen."},
        {L"", L""},
    };
    for (const Row& row : rows)
        CHECK_ROW(Utf8(row.given), CHECK_EQ(std::wstring(Platform::WithoutIgnoredEnd(row.given)),
                                            std::wstring(row.kept)));
}

// Each listed code must come back as the same number, with a message that is non-empty, has no CR
// or LF, and does not end in a blank. The system's message texts end in a line end, which must be
// cut.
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
    // A code with no system message falls back to "Unknown error" and the code in decimal:
    // 0x2345678 is 36984440.
    CHECK_EQ(Platform::SystemErrorOf(0x2345678).description, "Unknown error 36984440");
    CHECK_EQ(Platform::OutOfMemoryError().code, ERROR_NOT_ENOUGH_MEMORY);
}

// The sample mixes two-byte UTF-8 characters (é, Ж, ß) with one outside the BMP. U+1F600 is a
// surrogate pair in UTF-16 and the four bytes F0 9F 98 80 in UTF-8. The round trip must give back
// the same UTF-16. A lone high surrogate, 0xD800, must become U+FFFD, the bytes EF BF BD.
TEST_CASE("UTF-16 and UTF-8 convert both ways, unpaired halves as U+FFFD") {
    const std::wstring text = L"\u00e9tude \u0416 \u00df \U0001F600";
    CHECK_EQ(Platform::Utf8FromWide(text), "\xc3\xa9tude \xd0\x96 \xc3\x9f \xf0\x9f\x98\x80");
    CHECK_EQ(Platform::WideFromUtf8(Platform::Utf8FromWide(text)), text);
    CHECK_EQ(Platform::Utf8FromWide(std::wstring(1, wchar_t(0xd800))), "\xef\xbf\xbd");
}

// Three failures, each with its own system code: a missing file, a missing folder on the way to
// it, and a folder opened as a file. The File passed in stays closed after each. A real file then
// opens, and its reported size equals the bytes written.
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
    REQUIRE(!Platform::OpenForReading(folder / L"set1.fen", file, size).Failed());
    CHECK_EQ(size, static_cast<std::int64_t>(WorkedExample.size()));
}

// The output's name is the input's stem in capitals, with .PGN in place of an extension even of
// mixed case such as .Fen. So "set1.fen" gives "SET1.PGN", and é and д become É and Д, which shows
// the upper-casing is not ASCII only. Exactly two entries afterwards, the input and the output,
// show that no temporary was left.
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
            CHECK(!report.Message());
            CHECK(!services.progress.empty() && services.progress.back() == "100 %");
            CHECK_EQ(ReadWholeFile(folder / row.output), WorkedOutput);
            // The temporary was hidden; the finished file must not be.
            const DWORD attributes = GetFileAttributesW((folder / row.output).c_str());
            CHECK_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY), 0ul);
            CHECK_EQ(Entries(folder.Path()).size(), 2u);
        });
    }
}

// A replacement that fails must leave the old bytes and no temporary. The message starts with
// "Error", the code and a CR LF, then the system's text, which is why its length must exceed the
// prefix's. Progress is left at "0%". The holder is closed right after Convert so the old file can
// then be read back.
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
            REQUIRE(report.Message().has_value());
            const std::string& message = report.Message()->Text("\r\n");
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

// A Replacement is used in this order: OpenFolder with the target's path, Create, Write, then
// Commit or Abandon. While written, its temporary is hidden, starts with ".kestrov-" and is at
// most 21 characters: ".kestrov-" (9), eight characters, then ".tmp" (4). Both rounds share one
// folder, so the check after the first round also proves the second starts from the old output
// alone.
TEST_CASE("a replacement is hidden while written, and gone after a stop or when abandoned") {
    TempFolder folder;
    REQUIRE(WriteWholeFile(folder / L"SET1.PGN", OldOutput));
    // There are two ways to be rid of the temporary. RemovePendingTemporaries is the stop cleanup;
    // it takes no Replacement, so it must find the file by itself. Abandon is called on the
    // Replacement.
    for (const bool stopped : {true, false}) {
        CHECK_ROW(stopped ? "stopped" : "abandoned", {
            Platform::Replacement replacement;
            REQUIRE(!replacement.OpenFolder(folder / L"SET1.PGN").Failed());
            REQUIRE(!replacement.Create().Failed());
            REQUIRE(!replacement.Write("half a record").Failed());
            const std::vector<std::wstring> names = Entries(folder.Path());
            REQUIRE_EQ(names.size(), 2u);
            const std::wstring temporary = names[0] == L"SET1.PGN" ? names[1] : names[0];
            CHECK(temporary.starts_with(L".kestrov-"));
            CHECK(temporary.size() <= 21u); // short, whatever the target's length
            CHECK((GetFileAttributesW((folder / temporary).c_str()) & FILE_ATTRIBUTE_HIDDEN) != 0);
            if (stopped)
                Platform::RemovePendingTemporaries();
            else
                replacement.Abandon();
        });
        // Nothing but the old output remains, with its bytes untouched.
        CHECK_EQ(Entries(folder.Path()), std::vector<std::wstring>{L"SET1.PGN"});
        CHECK_EQ(ReadWholeFile(folder / L"SET1.PGN"), OldOutput);
    }
}

// Opening a folder for a new replacement sweeps away temporaries whose runs are gone. Only names
// of the exact form ".kestrov-", eight characters, ".tmp" are candidates. ".kestrov-notmine.tmp"
// is one character short, and the other three lack the leading dot, have another prefix or end in
// ".new", so all four stay.
TEST_CASE("temporaries whose runs are gone go at the next run in the folder; a living one stays") {
    TempFolder folder;
    const std::vector<std::wstring> kept{L".kestrov-notmine.tmp", L"kestrov-0000abcd.tmp",
                                         L".SET1.PGN.0000abcd.tmp", L".kestrov-0000abcd.new"};
    for (const std::wstring& name : kept)
        REQUIRE(WriteWholeFile(folder / name, "half a record"));
    // Two names of the exact form with no run behind them; these are the ones the sweep must
    // delete.
    for (const wchar_t* name : {L".kestrov-0000abcd.tmp", L".kestrov-12345678.tmp"})
        REQUIRE(WriteWholeFile(folder / name, "half a record"));
    // A run that is still writing, in the same folder.
    Platform::Replacement living;
    // The living run's temporary is made before the listing below, so "before" holds its name,
    // which the sweep must keep.
    REQUIRE(!living.OpenFolder(folder / L"SET2.PGN").Failed());
    REQUIRE(!living.Create().Failed());
    REQUIRE(!living.Write("half a record").Failed());
    // Taken before the unmarked file exists. Among the ".kestrov-" names of length 21 in it, only
    // the living run's is not one of the two stale ones.
    const std::vector<std::wstring> before = Entries(folder.Path());
    // And one whose file system could not mark its temporary for deletion:
    // held open as a run holds it, unmarked.
    REQUIRE(WriteWholeFile(folder / L".kestrov-0000beef.tmp", "half a record"));
    // Held with DELETE access and shared only for deletion, as a run holds its temporary, but
    // never marked for deletion. The sweep must still treat it as in use and keep it.
    const HANDLE unmarked =
        CreateFileW((folder / L".kestrov-0000beef.tmp").c_str(), GENERIC_WRITE | DELETE,
                    FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE(unmarked != INVALID_HANDLE_VALUE);

    // The sweep happens inside OpenFolder. The unmarked handle is closed only afterwards, so the
    // sweep meets that file while it is held.
    Platform::Replacement next;
    REQUIRE(!next.OpenFolder(folder / L"SET1.PGN").Failed());
    CloseHandle(unmarked);
    // The expected survivors are the four odd names, the unmarked file and the living run's
    // temporary, six in all. They are sorted so the comparison with Entries holds in order.
    std::vector<std::wstring> expected = kept;
    expected.push_back(L".kestrov-0000beef.tmp");
    for (const std::wstring& name : before)
        if (name.starts_with(L".kestrov-") && name.ends_with(L".tmp") && name.size() == 21 &&
            name != L".kestrov-0000abcd.tmp" && name != L".kestrov-12345678.tmp")
            expected.push_back(name); // the living run's
    std::sort(expected.begin(), expected.end());
    CHECK_EQ(expected.size(), kept.size() + 2);
    CHECK_EQ(Entries(folder.Path()), expected);

    // The living run's temporary outlived the sweep, so that run can still commit, and its bytes
    // land in SET2.PGN.
    REQUIRE(!living.Commit().Failed());
    CHECK_EQ(ReadWholeFile(folder / L"SET2.PGN"), "half a record");
}

// While a Replacement has the folder "sets" open, renaming that folder fails. Once the replacement
// is committed the folder is no longer held, and the output moves with it.
TEST_CASE("the folder of a replacement cannot be moved while it is written") {
    TempFolder folder;
    REQUIRE(CreateDirectoryW((folder / L"sets").c_str(), nullptr));
    Platform::Replacement replacement;
    REQUIRE(!replacement.OpenFolder(folder / L"sets\\SET1.PGN").Failed());
    REQUIRE(!replacement.Create().Failed());
    REQUIRE(!replacement.Write(WorkedOutput).Failed());
    CHECK(!MoveFileExW((folder / L"sets").c_str(), (folder / L"moved").c_str(), 0));
    REQUIRE(!replacement.Commit().Failed());
    CHECK_EQ(ReadWholeFile(folder / L"sets\\SET1.PGN"), WorkedOutput);
    CHECK(MoveFileExW((folder / L"sets").c_str(), (folder / L"moved").c_str(), 0));
    CHECK_EQ(ReadWholeFile(folder / L"moved\\SET1.PGN"), WorkedOutput);
    DeleteFileW((folder / L"moved\\SET1.PGN").c_str());
    RemoveDirectoryW((folder / L"moved").c_str());
}

TEST_CASE("a path too long for the old limit gets the \\\\?\\ prefix, made absolute and tidied") {
    // 120 + 1 + 120 = 241 characters of folders, shared by the long rows.
    const std::wstring folders = std::wstring(120, L'a') + L"\\" + std::wstring(120, L'b');
    struct Row {
        const char* name;
        std::wstring path;
        std::wstring want;
    };
    const Row rows[] = {
        {"short: unchanged", L"C:\\sets\\set1.fen", L"C:\\sets\\set1.fen"},
        {"long, on a drive", L"C:\\" + folders + L"\\set1.fen",
         L"\\\\?\\C:\\" + folders + L"\\set1.fen"},
        {"long, with slashes and dots", L"C:/" + folders + L"/./x/../set1.fen",
         L"\\\\?\\C:\\" + folders + L"\\set1.fen"},
        {"long, on a share", L"\\\\server\\share\\" + folders,
         L"\\\\?\\UNC\\server\\share\\" + folders},
        {"long, prefixed already", L"\\\\?\\C:\\" + folders, L"\\\\?\\C:\\" + folders},
    };
    for (const Row& row : rows)
        CHECK_ROW(row.name, CHECK_EQ(Platform::SystemPath(row.path), row.want));
}

// Stems of 238 and 250 characters give output names of 242 and 254 characters with ".PGN". The
// temporary's name stays short even beside such names. The third row nests three folders of 120
// characters, over 400 in all. Folders and files are made through SystemPath, while Convert is
// handed the plain long path and must cope with it itself.
TEST_CASE("long names and long paths convert") {
    struct Row {
        const char* name;
        std::wstring folders; // below the scratch folder
        std::wstring stem;
    };
    const Row rows[] = {
        // The temporary's name is short, whatever the output's.
        {"a stem of 238 characters", L"", std::wstring(238, L's')},
        {"a stem of 250 characters", L"", std::wstring(250, L's')},
        // Three folders of 120 characters: a path of over 400.
        {"a path over the old limit of 260",
         std::wstring(120, L'a') + L"\\" + std::wstring(120, L'b') + L"\\" +
             std::wstring(120, L'c') + L"\\",
         L"set1"},
    };
    for (const Row& row : rows) {
        CHECK_ROW(row.name, {
            TempFolder folder;
            std::wstring made = folder / L"";
            for (std::size_t start = 0, end;
                 (end = row.folders.find(L'\\', start)) != std::wstring::npos; start = end + 1) {
                made += row.folders.substr(start, end - start + 1);
                REQUIRE(CreateDirectoryW(Platform::SystemPath(made).c_str(), nullptr));
            }
            const std::wstring input = made + row.stem + L".fen";
            REQUIRE(WriteWholeFile(Platform::SystemPath(input), WorkedExample));
            FakeServices services;
            const RunReport report = Convert(input, services);
            CHECK(report.outcome == RunOutcome::Written);
            CHECK(!report.Message());
            std::wstring output = made;
            for (const wchar_t c : row.stem)
                output += static_cast<wchar_t>(c >= L'a' && c <= L'z' ? c - 32 : c);
            CHECK_EQ(ReadWholeFile(Platform::SystemPath(output + L".PGN")), WorkedOutput);
            DeleteFileW(Platform::SystemPath(input).c_str());
            DeleteFileW(Platform::SystemPath(output + L".PGN").c_str());
            for (std::wstring rest = made; rest.size() > (folder / L"").size();) {
                // Removes the deepest folder first. It then drops the trailing backslash and cuts
                // back to just after the previous one, until only the scratch folder's own path is
                // left.
                RemoveDirectoryW(Platform::SystemPath(rest).c_str());
                rest.pop_back();
                rest.erase(rest.find_last_of(L'\\') + 1);
            }
        });
    }
}

// InputFile must refuse an input that changes under it. After a first 8-byte read, another handle
// either truncates and rewrites the file or appends to it, and sets its last-write time later.
// Reading on until a failure or an end must then give ERROR_FILE_INVALID with this description.
TEST_CASE("an input changed while it is read is refused") {
    struct Row {
        const char* name;
        std::string_view change; // written over the file, or added at its end
        bool append;
    };
    constexpr Row rows[] = {
        {"rewritten shorter", "[Event \"x\"]", false},
        {"grown", "\r\n[Event \"more\"]\r\n", true},
    };
    // Adding one to the FILETIME's high word moves it 2^32 × 100 ns ahead, about 429 seconds. The
    // other handle shares reading and writing, so it must open alongside InputFile's own handle.
    for (const Row& row : rows) {
        CHECK_ROW(row.name, {
            TempFolder folder;
            REQUIRE(WriteWholeFile(folder / L"set1.fen", WorkedExample));
            InputFile input;
            REQUIRE(!input.Open(folder / L"set1.fen").Failed());
            char buffer[8];
            std::size_t got = 0;
            REQUIRE(!input.Read(buffer, sizeof buffer, got, {}).Failed());
            // Another program changes it: a later time, another size.
            const HANDLE other = CreateFileW((folder / L"set1.fen").c_str(), GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                             row.append ? OPEN_EXISTING : TRUNCATE_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL, nullptr);
            REQUIRE(other != INVALID_HANDLE_VALUE);
            if (row.append)
                SetFilePointer(other, 0, nullptr, FILE_END);
            DWORD written = 0;
            WriteFile(other, row.change.data(), static_cast<DWORD>(row.change.size()), &written,
                      nullptr);
            FILETIME later{};
            GetSystemTimeAsFileTime(&later);
            later.dwHighDateTime += 1; // well after the open
            SetFileTime(other, nullptr, nullptr, &later);
            CloseHandle(other);
            SystemError error;
            do
                error = input.Read(buffer, sizeof buffer, got, {});
            while (!error.Failed() && got > 0);
            CHECK_EQ(error.code, ERROR_FILE_INVALID);
            CHECK_EQ(error.description, "The file changed while it was read");
            (void)input.Close();
        });
    }
}

// A named pipe of this process's own, written by the test: its bytes, its
// end, or its silence.
class PipeServer {
  public:
    // The process ID and a running count keep each pipe's name apart from the pipes of earlier
    // cases and of other processes. The pipe sends only outward, in bytes, with blocking calls,
    // one instance and 4096-byte buffers, and refuses remote clients. On failure the handle is
    // INVALID_HANDLE_VALUE, which IsOpen reports.
    PipeServer() {
        static int count = 0;
        name_ = L"\\\\.\\pipe\\kestrov-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++count);
        handle_ = CreateNamedPipeW(name_.c_str(), PIPE_ACCESS_OUTBOUND,
                                   PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 4096,
                                   4096, 0, nullptr);
    }
    ~PipeServer() { Close(); }
    PipeServer(const PipeServer&) = delete;
    PipeServer& operator=(const PipeServer&) = delete;

    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    const std::wstring& Name() const { return name_; }
    // True only when every byte went out in one WriteFile call; a short write counts as a failure.
    bool Write(std::string_view bytes) {
        DWORD written = 0;
        return WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                         nullptr) &&
               written == bytes.size();
    }
    // Closing the server's end ends the pipe for its reader once the buffered bytes are read. The
    // handle is reset, so a second Close, as in the destructor, does nothing.
    void Close() {
        if (IsOpen())
            CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

  private:
    std::wstring name_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// After the writer closes, reading goes on until a read returns no bytes. The error must then be
// clear, so InputFile reports the pipe's end as a normal end, not a failure.
TEST_CASE("a pipe is read as it comes, to its end") {
    PipeServer pipe;
    REQUIRE(pipe.IsOpen());
    InputFile input;
    REQUIRE(!input.Open(pipe.Name()).Failed());
    CHECK(!input.IsRegular());
    REQUIRE(pipe.Write(WorkedExample));
    pipe.Close();
    std::string bytes;
    char buffer[64];
    std::size_t got = 0;
    SystemError error;
    while (!(error = input.Read(buffer, sizeof buffer, got, {})).Failed() && got > 0)
        bytes.append(buffer, got);
    CHECK(!error.Failed());
    CHECK_EQ(bytes, WorkedExample);
    (void)input.Close();
}

// A reader thread blocks on a pipe that nobody writes to, and the stop must end that read with no
// error and no bytes. The manual-reset event tells the main thread the reader is about to read, so
// the stop lands just before the read or while it waits.
TEST_CASE("a stop ends a read of a silent pipe at once") {
    PipeServer pipe; // open and silent until the read has returned
    REQUIRE(pipe.IsOpen());
    InputFile input;
    REQUIRE(!input.Open(pipe.Name()).Failed());
    std::stop_source stop;
    // Starting values the read must overwrite: a failed error and one byte. A read that never
    // stored its result would fail both checks.
    SystemError error{1, "not returned"};
    std::size_t got = 1;
    // A system event: std::latch's wait misses its wake-up now and then with
    // this MinGW's C++ library.
    const HANDLE reading = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    REQUIRE(reading != nullptr);
    std::thread reader([&] {
        char buffer[64];
        SetEvent(reading);
        error = input.Read(buffer, sizeof buffer, got, stop.get_token());
    });
    WaitForSingleObject(reading, INFINITE);
    CloseHandle(reading);
    stop.request_stop(); // as the read begins or while it waits
    reader.join();       // a read that the stop cannot end never returns
    CHECK(!error.Failed());
    CHECK_EQ(got, 0u);
    // The stopped read took nothing: the pipe's bytes are all still there.
    REQUIRE(pipe.Write(WorkedExample));
    pipe.Close();
    std::string bytes;
    char buffer[64];
    while (!input.Read(buffer, sizeof buffer, got, {}).Failed() && got > 0)
        bytes.append(buffer, got);
    CHECK_EQ(bytes, WorkedExample);
    (void)input.Close();
}

// What a file's access rules allow, as text (SDDL), or "<none>".
std::string AccessRules(const std::wstring& path) {
    DWORD size = 0;
    GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
    std::vector<unsigned char> descriptor(size);
    wchar_t* text = nullptr;
    if (size == 0 ||
        !GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), size,
                          &size) ||
        !ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr))
        return "<none>";
    // The SDDL text is allocated by the system and is freed with LocalFree after the copy into
    // UTF-8.
    const std::string rules = Platform::Utf8FromWide(text);
    LocalFree(text);
    return rules;
}

// The user the test runs as, as text (a SID such as S-1-5-21-...).
std::wstring UserSid() {
    // The same two-call pattern runs on the process token: one call for the size, one for the
    // TOKEN_USER. The token is closed before the result is checked, so it is closed either way.
    HANDLE token = nullptr;
    REQUIRE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    const bool read = size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size);
    CloseHandle(token);
    REQUIRE(read);
    wchar_t* text = nullptr;
    REQUIRE(ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text));
    std::wstring sid = text;
    LocalFree(text);
    return sid;
}

// "D:P(A;;FA;;;SID)" is a protected DACL, so nothing is inherited from the folder, with a single
// entry giving the user full access. The file is also made hidden and archived. After the
// conversion the new SET1.PGN must show the same rules, compared as SDDL text, and both
// attributes, so the replacement takes them over from the file it replaces.
TEST_CASE("the replaced .PGN keeps its access rules and its attributes") {
    TempFolder folder;
    REQUIRE(WriteWholeFile(folder / L"set1.fen", WorkedExample));
    REQUIRE(WriteWholeFile(folder / L"SET1.PGN", OldOutput));
    // The user alone may use it, and nothing is inherited from the folder.
    // (Named by the user's own SID: Wine turns a rule for "the owner" (OW)
    // into no access for anyone, which only root gets past.)
    PSECURITY_DESCRIPTOR ownerOnly = nullptr;
    REQUIRE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
        (L"D:P(A;;FA;;;" + UserSid() + L")").c_str(), SDDL_REVISION_1, &ownerOnly, nullptr));
    const bool set =
        SetFileSecurityW((folder / L"SET1.PGN").c_str(), DACL_SECURITY_INFORMATION, ownerOnly);
    LocalFree(ownerOnly);
    REQUIRE(set);
    REQUIRE(SetFileAttributesW((folder / L"SET1.PGN").c_str(),
                               FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    const std::string before = AccessRules(folder / L"SET1.PGN");
    REQUIRE(before != "<none>");

    FakeServices services;
    CHECK(Convert(folder / L"set1.fen", services).outcome == RunOutcome::Written);
    CHECK_EQ(ReadWholeFile(folder / L"SET1.PGN"), WorkedOutput);
    CHECK_EQ(AccessRules(folder / L"SET1.PGN"), before);
    CHECK_EQ(GetFileAttributesW((folder / L"SET1.PGN").c_str()) &
                 (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE),
             static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
}
