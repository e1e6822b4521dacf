# Kestrov — DLLs that a Windows program loads on its first call into them
# (delay-loaded imports), so that a run that never calls them never loads
# them: the window's libraries in a batch run.
#
#   kestrov_delay_import(NAME DLL...)
#
# makes the interface library NAME, which links each DLL's delay-import
# library in place of its import library. The list of what each DLL exports
# is read from MinGW's import library (lib<dll>.a) with nm; dlltool makes the
# delay-import library from it. The calls go through MinGW's
# __delayLoadHelper2 (libmingwex).

function(kestrov_delay_import name)
    add_library(${name} INTERFACE)
    foreach(dll IN LISTS ARGN)
        find_library(import_library_${dll} NAMES lib${dll}.a REQUIRED NO_CACHE)
        execute_process(COMMAND ${CMAKE_NM} ${import_library_${dll}}
                        OUTPUT_VARIABLE symbols ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
        string(REGEX MATCHALL " I __imp_[A-Za-z0-9_@?$]+" imported "${symbols}")
        list(TRANSFORM imported REPLACE " I __imp_" "")
        list(REMOVE_DUPLICATES imported)
        list(JOIN imported "\n" exports)
        set(definition ${CMAKE_CURRENT_BINARY_DIR}/${dll}-delayed.def)
        file(CONFIGURE OUTPUT ${definition} CONTENT "LIBRARY ${dll}.dll\nEXPORTS\n${exports}\n")
        set(library ${CMAKE_CURRENT_BINARY_DIR}/lib${dll}-delayed.a)
        # dlltool leaves two empty files (ccXXXXXX) in its temporary folder
        # at each run: it gets a folder of its own, removed after.
        set(scratch ${CMAKE_CURRENT_BINARY_DIR}/${dll}-dlltool.tmp)
        add_custom_command(OUTPUT ${library}
            COMMAND ${CMAKE_COMMAND} -E rm -rf ${scratch}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${scratch}
            COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${scratch}
                    ${CMAKE_DLLTOOL} --input-def ${definition} --dllname ${dll}.dll
                    --output-delaylib ${library}
            COMMAND ${CMAKE_COMMAND} -E rm -rf ${scratch}
            DEPENDS ${definition}
            COMMENT "Making the delay-import library of ${dll}.dll"
            VERBATIM)
        add_custom_target(${name}_${dll} DEPENDS ${library})
        add_dependencies(${name} ${name}_${dll})
        target_link_libraries(${name} INTERFACE ${library})
    endforeach()
endfunction()
