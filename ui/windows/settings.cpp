// Kestrov — what the Windows program remembers between runs.

#include "settings.h"

#include <windows.h>

namespace Kestrov {

namespace {

constexpr wchar_t SettingsKey[] = L"Software\\Kestrov\\Kestrov";
constexpr wchar_t StandardFormatValue[] = L"StandardFormat";

} // namespace

// RRF_RT_REG_DWORD accepts only a DWORD, so a missing value or one of another type reads as false;
// any nonzero DWORD reads as true.
bool StandardFormatSetting() {
    DWORD value = 0;
    DWORD size = sizeof value;
    return RegGetValueW(HKEY_CURRENT_USER, SettingsKey, StandardFormatValue, RRF_RT_REG_DWORD,
                        nullptr, &value, &size) == ERROR_SUCCESS &&
           value != 0;
}

// Writing 1 or 0 round-trips through the nonzero test above; RegSetKeyValueW creates the key when
// it is missing.
void RememberStandardFormat(bool standard) {
    const DWORD value = standard ? 1 : 0;
    (void)RegSetKeyValueW(HKEY_CURRENT_USER, SettingsKey, StandardFormatValue, REG_DWORD, &value,
                          sizeof value);
}

} // namespace Kestrov
