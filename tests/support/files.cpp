// Kestrov — files for the tests of the core: a private folder and byte I/O.

#include "files.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

namespace Kestrov::Testing {

// Each byte becomes one code unit, so only ASCII input keeps its meaning.
NativeString Native(std::string_view ascii) {
    return NativeString(ascii.begin(), ascii.end());
}

// Draws random names until create_directory reports that it made a new folder. It returns false
// for a folder that already exists, and other errors throw out of the constructor.
TempFolder::TempFolder() {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("kestrov-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(path_))
            return;
    }
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Tests may leave folders and files without rights (read-only on
    // Windows); give them back before removing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    // Rights are added back on the folder and on its direct entries. Every call takes the
    // error_code, so the destructor does not throw.
    for (const auto& entry : std::filesystem::directory_iterator(path_, ignored))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

// The view is copied into a string before building the path, and the result is the system's native
// string form.
NativeString TempFolder::operator/(NativeView name) const {
    return (path_ / std::filesystem::path(NativeString(name))).native();
}

NativeString TempFolder::File(std::string_view name) const {
    return (path_ / std::filesystem::path(Native(name))).native();
}

// Truncates any existing file. The result is the stream state after the write, so false means the
// open or the write failed.
bool WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// Any file that cannot be opened, not only a missing one, reads as the marker text.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return "<missing>";
    return {std::istreambuf_iterator<char>(file), {}};
}

// directory_iterator yields entries in no set order and never yields . or ..; sorting gives a
// fixed order. It throws if the folder cannot be read.
std::vector<NativeString> Entries(const std::filesystem::path& folder) {
    std::vector<NativeString> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().native());
    std::sort(names.begin(), names.end());
    return names;
}

// Sorts the same way Entries does, so an expected list can be compared with == against a folder's
// entries.
std::vector<NativeString> Names(std::initializer_list<std::string_view> ascii) {
    std::vector<NativeString> names;
    for (const std::string_view name : ascii)
        names.push_back(Native(name));
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace Kestrov::Testing
