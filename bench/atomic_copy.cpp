// Kestrov — the floor of the Wine benchmark (bench/bench-wine): a Windows
// program that copies a file as durably and as whole as the conversion
// writes its output, and does nothing else. It reads the source in 1 MiB
// blocks into a new file beside the target, flushes that to the disk, and
// renames it over the target in one step.
//
//   atomic_copy SOURCE TARGET

#include <string>
#include <vector>

#include <windows.h>

namespace {

constexpr DWORD Block = 1 << 20;

bool CopyInto(HANDLE source, HANDLE target) {
    std::vector<char> buffer(Block);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(source, buffer.data(), Block, &read, nullptr))
            return false;
        if (read == 0)
            return FlushFileBuffers(target) != 0;
        for (DWORD done = 0; done < read;) {
            DWORD written = 0;
            if (!WriteFile(target, buffer.data() + done, read - done, &written, nullptr) ||
                written == 0)
                return false;
            done += written;
        }
    }
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3)
        return 64;
    const std::wstring target = argv[2];
    const std::wstring temporary = target + L".copying";
    const HANDLE source = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (source == INVALID_HANDLE_VALUE)
        return 1;
    const HANDLE copy =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (copy == INVALID_HANDLE_VALUE) {
        CloseHandle(source);
        return 1;
    }
    const bool copied = CopyInto(source, copy);
    CloseHandle(source);
    CloseHandle(copy);
    if (!copied || !MoveFileExW(temporary.c_str(), target.c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary.c_str());
        return 1;
    }
    return 0;
}
