// Kestrov — a path of the Linux build as a Windows program under Wine sees it.

#pragma once

#include <string>

namespace Kestrov::Testing {

// "/work/x/kestrov.exe" is "Z:\work\x\kestrov.exe" in a default Wine prefix.
inline std::wstring WindowsPath(std::wstring path) {
    if (!path.empty() && path[0] == L'/')
        path.insert(0, L"Z:");
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    return path;
}

} // namespace Kestrov::Testing
