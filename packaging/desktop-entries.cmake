# Installs the desktop entries with the program's installed path in their Exec
# lines. Run by `cmake --install` (install(CODE) in CMakeLists.txt), where
# CMAKE_INSTALL_PREFIX is the prefix of this install, and file(INSTALL) adds
# DESTDIR and lists the files in install_manifest.txt. The caller sets
# kestrov_entries_source, kestrov_entries_build (a folder of the build, in
# which the entries are filled in), kestrov_bindir (relative to the prefix,
# or absolute) and kestrov_applications (relative to the prefix).
#
# The filled-in entries live in a folder of this install's own, removed once
# they are installed: an install as root (sudo cmake --install) leaves no
# file of root's in the build folder that a later install by its owner could
# not replace.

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

string(RANDOM LENGTH 12 run)
set(filled "${kestrov_entries_build}/installing-${run}")
foreach(entry kestrov.desktop kestrov_convert.desktop)
    configure_file("${kestrov_entries_source}/${entry}.in" "${filled}/${entry}" @ONLY)
endforeach()
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${kestrov_applications}" TYPE FILE
     FILES "${filled}/kestrov.desktop" "${filled}/kestrov_convert.desktop")
file(REMOVE_RECURSE "${filled}")
