# Kestrov — reproducible builds: two builds of one commit, from clones at
# different paths, give the same bytes.
#
# Build steps that stamp a time take SOURCE_DATE_EPOCH: rcc for the times of
# the pictures in the window module, cmake -E tar for the zip's entries, and
# MinGW's linker for the time in the .exe's header.
# When it is not set in the environment, the time of the last commit is used,
# and handed to every custom command and every link through a launcher, so
# that a plain `cmake --build` needs nothing set. A source tree without git
# history and without SOURCE_DATE_EPOCH builds with the file times it has.
#
# Release builds map the source and build folders to "." in what the compiler
# writes (__FILE__, debug information); other builds keep the real paths for
# the debugger.

set(KESTROV_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(KESTROV_SOURCE_DATE_EPOCH STREQUAL "")
    find_program(KESTROV_GIT git)
    mark_as_advanced(KESTROV_GIT)
    if(KESTROV_GIT)
        execute_process(COMMAND ${KESTROV_GIT} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                        OUTPUT_VARIABLE KESTROV_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                        ERROR_QUIET RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            set(KESTROV_SOURCE_DATE_EPOCH "")
        endif()
        # A new commit configures again, so the time stays the last commit's.
        execute_process(COMMAND ${KESTROV_GIT} -C ${PROJECT_SOURCE_DIR} rev-parse --absolute-git-dir
                        OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE
                        ERROR_QUIET RESULT_VARIABLE status)
        if(status EQUAL 0 AND EXISTS ${git_dir}/logs/HEAD)
            set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                         ${git_dir}/logs/HEAD)
        endif()
    endif()
endif()
if(KESTROV_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    foreach(rule RULE_LAUNCH_CUSTOM RULE_LAUNCH_LINK)
        set_property(GLOBAL PROPERTY ${rule}
                     "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${KESTROV_SOURCE_DATE_EPOCH}")
    endforeach()
else()
    set(KESTROV_SOURCE_DATE_EPOCH "")
endif()
# Kept in the cache for a second build that is to give the same bytes.
set(KESTROV_SOURCE_DATE_EPOCH "${KESTROV_SOURCE_DATE_EPOCH}" CACHE INTERNAL
    "The time the build stamps (SOURCE_DATE_EPOCH)")

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(
        "$<$<CONFIG:Release,MinSizeRel>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
        "$<$<CONFIG:Release,MinSizeRel>:-ffile-prefix-map=${PROJECT_BINARY_DIR}=.>")
endif()
