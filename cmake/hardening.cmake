# Kestrov — hardened builds: the distribution's hardening flags for every
# optimised build (stack protector, _FORTIFY_SOURCE, format checks, a
# read-only relocation table bound at start-up, position-independent code).
#
# On Linux the flags are dpkg-buildflags' own with hardening=+all, as the
# Debian package gets them; its optimisation, debugging and path-mapping
# flags are left to the build type and to the reproducible-build settings.
# Without dpkg-buildflags, Debian 12's set is used. The Windows program gets
# MinGW's equivalents: the stack protector and _FORTIFY_SOURCE (their checks
# come from libssp, linked into the .exe with the rest of the runtime), and
# address-space randomisation (a relocatable, high-entropy image) with a
# non-executable stack and heap. A Windows program adds the source named by
# KESTROV_STACK_GUARD_SOURCE (empty without the stack protector): it seeds
# the guard without advapi32's crypto provider, which libssp would start in
# every process, loading the window's libraries with it.
#
# Sanitizer builds go without: AddressSanitizer does the checking there, and
# _FORTIFY_SOURCE hides the calls it would look at.

option(KESTROV_HARDENING "Build with the distribution's hardening flags" ON)

# _FORTIFY_SOURCE needs optimisation; a Debug build warns without it.
set(kestrov_optimised "$<NOT:$<OR:$<CONFIG:Debug>,$<CONFIG:>>>")

set(KESTROV_STACK_GUARD_SOURCE "")

function(kestrov_hardening)
    if(NOT KESTROV_HARDENING OR KESTROV_SANITIZE OR KESTROV_SANITIZE_THREADS)
        return()
    endif()
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        return()
    endif()

    if(WIN32)
        set(compile -fstack-protector-strong)
        set(preprocess -D_FORTIFY_SOURCE=2)
        set(link -fstack-protector-strong LINKER:--dynamicbase LINKER:--nxcompat
                 LINKER:--high-entropy-va)
        set(KESTROV_STACK_GUARD_SOURCE ${PROJECT_SOURCE_DIR}/platform/windows/stack_guard.cpp
            PARENT_SCOPE)
    else()
        find_program(KESTROV_DPKG_BUILDFLAGS dpkg-buildflags)
        mark_as_advanced(KESTROV_DPKG_BUILDFLAGS)
        if(KESTROV_DPKG_BUILDFLAGS)
            foreach(kind CXXFLAGS CPPFLAGS LDFLAGS)
                execute_process(
                    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            --unset=DEB_CXXFLAGS_SET --unset=DEB_CPPFLAGS_SET --unset=DEB_LDFLAGS_SET
                            ${KESTROV_DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status)
                if(NOT status EQUAL 0)
                    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
                endif()
                separate_arguments(flags UNIX_COMMAND "${flags}")
                list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*|f(file|debug|macro)-prefix-map=.*)$")
                set(${kind} ${flags})
            endforeach()
            set(compile ${CXXFLAGS})
            set(preprocess ${CPPFLAGS})
            string(REPLACE "-Wl," "LINKER:" link "${LDFLAGS}")
        else()
            set(compile -fstack-protector-strong -Wformat -Werror=format-security)
            set(preprocess -Wdate-time -D_FORTIFY_SOURCE=2)
            set(link LINKER:-z,relro LINKER:-z,now)
        endif()
        # Position-independent executables: the core is built as such anyway.
        include(CheckPIESupported)
        check_pie_supported()
    endif()
    # The distribution's _FORTIFY_SOURCE level, for optimised builds only.
    set(fortify ${preprocess})
    list(FILTER fortify INCLUDE REGEX "^-D_FORTIFY_SOURCE")
    list(FILTER preprocess EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
    add_compile_options(${compile} ${preprocess} "$<${kestrov_optimised}:${fortify}>")
    add_link_options(${link})
    message(STATUS "Hardening: ${compile} ${preprocess} ${fortify}; ${link}")
endfunction()
kestrov_hardening()
