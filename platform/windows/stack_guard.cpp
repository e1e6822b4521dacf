// Kestrov — the stack protector's guard, seeded from the system's random
// numbers before anything else runs.
//
// libssp seeds the guard in a start-up constructor of its own with advapi32's
// crypto provider (CryptAcquireContext), whose start loads user32, gdi32,
// crypt32 and more into every process, a batch run's too. This constructor
// runs before every other one (the lowest priority number) and seeds the
// guard with RtlGenRandom, which loads nothing; libssp leaves a guard that is
// set alone, and falls back to its own seeding when this one fails.

#include <windows.h>

#include <ntsecapi.h> // RtlGenRandom, after windows.h, which it needs

extern "C" void* __stack_chk_guard; // libssp's

namespace {

// Changing the guard in a function that checks it on return would end the
// program, so this one carries no check.
[[gnu::constructor(101), gnu::no_stack_protector]] void SeedStackGuard() {
    void* guard = nullptr;
    if (RtlGenRandom(&guard, sizeof guard) && guard != nullptr)
        __stack_chk_guard = guard;
}

} // namespace
