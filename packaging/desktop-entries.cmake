# Installs the desktop entries with the program's installed path in their Exec
# lines. Run by `cmake --install` (install(CODE) in CMakeLists.txt), where
# CMAKE_INSTALL_PREFIX is the prefix of this install, and file(INSTALL) adds
# DESTDIR and lists the files in install_manifest.txt. The caller sets
# kestrov_entries_source, kestrov_entries_build, kestrov_bindir (relative to
# the prefix, or absolute) and kestrov_applications (relative to the prefix).

if(IS_ABSOLUTE "${kestrov_bindir}")
    set(program "${kestrov_bindir}/kestrov")
else()
    set(program "${CMAKE_INSTALL_PREFIX}/${kestrov_bindir}/kestrov")
endif()
# A relative --prefix is taken from the folder cmake --install runs in.
cmake_path(ABSOLUTE_PATH program NORMALIZE)

# The Exec line's own quoting, as desktop files define it for the Exec key:
# a path with a reserved character is quoted, with ", `, $ and \ escaped
# inside the quotes, and every backslash doubled once more, since the value
# is a string whose escapes are read first. A % is written %%.
set(exec_program "${program}")
if(exec_program MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
    string(REPLACE "\\" "\\\\\\\\" exec_program "${exec_program}")
    string(REPLACE "\"" "\\\\\"" exec_program "${exec_program}")
    string(REPLACE "`" "\\\\`" exec_program "${exec_program}")
    string(REPLACE "$" "\\\\$" exec_program "${exec_program}")
    set(exec_program "\"${exec_program}\"")
endif()
string(REPLACE "%" "%%" exec_program "${exec_program}")
set(KESTROV_INSTALLED_PROGRAM "${exec_program}")

foreach(entry kestrov.desktop kestrov_convert.desktop)
    configure_file("${kestrov_entries_source}/${entry}.in" "${kestrov_entries_build}/${entry}" @ONLY)
endforeach()
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${kestrov_applications}" TYPE FILE
     FILES "${kestrov_entries_build}/kestrov.desktop" "${kestrov_entries_build}/kestrov_convert.desktop")
