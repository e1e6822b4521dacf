// Kestrov — files for the tests of the core: a private folder and byte I/O.

#pragma once

#include "platform.h"
#include "worked_example.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Kestrov::Testing {

// An ASCII text in the system's own code unit.
NativeString Native(std::string_view ascii);

// A new empty folder under the system's temporary folder, removed with all it
// holds when the object goes.
class TempFolder {
  public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::filesystem::path& Path() const { return path_; }
    // A path in the folder, as the system names it.
    NativeString File(std::string_view name) const;
    NativeString operator/(NativeView name) const;

  private:
    std::filesystem::path path_;
};

// Writes or reads a whole file; reading a missing file gives "<missing>".
bool WriteBytes(const std::filesystem::path& path, std::string_view bytes);
std::string ReadBytes(const std::filesystem::path& path);

// Every entry of a folder, hidden ones included, sorted.
std::vector<NativeString> Entries(const std::filesystem::path& folder);
std::vector<NativeString> Names(std::initializer_list<std::string_view> ascii);

} // namespace Kestrov::Testing
