// Kestrov — file names with wildcards on Windows.

#include "wildcards.h"
#include "windows_extras.h"

#include <algorithm>

#include <windows.h>

namespace Kestrov {

namespace {

// The system's own comparison of names, which ignores case.
bool SameIgnoringCase(wchar_t a, wchar_t b) {
    return a == b || CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_EQUAL;
}

} // namespace

bool MatchesWildcard(std::wstring_view name, std::wstring_view pattern) {
    // The last "*" seen and the place in the name it was tried at; on a
    // mismatch that "*" takes one more character.
    std::size_t n = 0, p = 0;
    std::size_t star = std::wstring_view::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            starName = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == L'?' || SameIgnoringCase(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (star != std::wstring_view::npos) {
            p = star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

std::vector<NativeString> ExpandWildcards(const std::vector<NativeString>& arguments) {
    std::vector<NativeString> expanded;
    for (const NativeString& argument : arguments) {
        const std::size_t nameStart = Platform::FileNameStart(argument);
        const std::wstring_view pattern = std::wstring_view(argument).substr(nameStart);
        if (pattern.find_first_of(L"*?") == std::wstring_view::npos) {
            expanded.push_back(argument);
            continue;
        }
        // The system matches short (8.3) names too: "*.fen" would bring
        // "a.fenced" by its short name AFENCE~1.FEN. Only long names count.
        std::vector<NativeString> names;
        WIN32_FIND_DATAW found{};
        const HANDLE search =
            FindFirstFileExW(Platform::SystemPath(argument).c_str(), FindExInfoBasic, &found,
                             FindExSearchNameMatch, nullptr, 0);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                    MatchesWildcard(found.cFileName, pattern))
                    names.push_back(argument.substr(0, nameStart) + found.cFileName);
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        if (names.empty()) {
            expanded.push_back(argument);
            continue;
        }
        std::sort(names.begin(), names.end(), [](const NativeString& a, const NativeString& b) {
            return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                        static_cast<int>(b.size()), TRUE) == CSTR_LESS_THAN;
        });
        expanded.insert(expanded.end(), names.begin(), names.end());
    }
    return expanded;
}

} // namespace Kestrov
