# Refuses include lines that climb out of their folder ("../x.h", "a/../../y/z.h", <../x.h>): a
# file reaches another folder through that folder's include root, so that moving a file or a folder
# cannot leave an include pointing at whatever now sits at the old place.
#
# cmake -D FILE_LIST=<file with one path a line> -P check_includes.cmake
# cmake -D DIR=<folder whose C and C++ sources and headers are checked> -P check_includes.cmake
# Prints "<path>:<line>: ..." for each such include and fails when there is one; touches STAMP (when
# given) when there is none.
cmake_minimum_required(VERSION 3.25)

if(DEFINED FILE_LIST)
    file(STRINGS "${FILE_LIST}" files)
elseif(DEFINED DIR)
    file(GLOB_RECURSE files "${DIR}/*.c" "${DIR}/*.cc" "${DIR}/*.cpp" "${DIR}/*.h" "${DIR}/*.hpp"
         "${DIR}/*.inc")
    list(SORT files)
else()
    message(FATAL_ERROR "check_includes: give FILE_LIST or DIR")
endif()

# An include whose quoted or bracketed path has a ".." part.
set(climbing "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*/)?\\.\\.[/\\\\]")

set(found 0)
foreach(file IN LISTS files)
    # Most files have no such line: one filtered read finds those that do.
    file(STRINGS "${file}" hits REGEX "${climbing}")
    if(NOT hits)
        continue()
    endif()
    # Each hit's line number: the line breaks before it, counted from the previous hit on.
    file(READ "${file}" rest)
    set(number 1)
    foreach(hit IN LISTS hits)
        string(FIND "${rest}" "${hit}" at)
        string(SUBSTRING "${rest}" 0 ${at} before)
        string(REGEX MATCHALL "\n" breaks "${before}")
        list(LENGTH breaks count)
        math(EXPR number "${number} + ${count}")
        string(STRIP "${hit}" shown)
        message("${file}:${number}: include climbs out of its folder (use the include root): ${shown}")
        math(EXPR found "${found} + 1")
        string(LENGTH "${hit}" length)
        math(EXPR after "${at} + ${length}")
        string(SUBSTRING "${rest}" ${after} -1 rest)
    endforeach()
endforeach()

if(found GREATER 0)
    message(FATAL_ERROR "check_includes: ${found} include(s) with \"../\"")
endif()
if(DEFINED STAMP)
    file(TOUCH "${STAMP}")
endif()
