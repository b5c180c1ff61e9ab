# Helpers for the shared libraries that stand for Windows libraries (deliverables, stand-ins):
# named without the "lib" prefix, loaded by LoadLibraryW, exporting only an explicit list.

# gryn_windows_library(<name> EXPORTS <symbol>... SOURCES <file>...)
function(gryn_windows_library name)
    cmake_parse_arguments(ARG "" "" "EXPORTS;SOURCES" ${ARGN})
    add_library(${name} SHARED ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so")
    target_link_libraries(${name} PRIVATE platform)
    set(map_file ${CMAKE_CURRENT_BINARY_DIR}/${name}.exports.map)
    set(map_text "{\n  global:\n")
    foreach(sym IN LISTS ARG_EXPORTS)
        string(APPEND map_text "    ${sym};\n")
    endforeach()
    string(APPEND map_text "  local: *;\n};\n")
    file(WRITE ${map_file} "${map_text}")
    target_link_options(${name} PRIVATE "LINKER:--version-script=${map_file}" ${GRYN_NO_UNDEFINED})
    set_target_properties(${name} PROPERTIES LINK_DEPENDS ${map_file})
endfunction()
