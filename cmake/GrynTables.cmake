# gryn_tables(<target> <table.tsv>... [SCOPE <name>]): generates "tables/<name>.inc" from each
# data table with tablegen and makes it includable by the target. With a scope the tables go to
# their own folder and only the target sees them (the tables of a settings layer are its own);
# without one they are shared through the target's public include path.
function(gryn_tables target)
    cmake_parse_arguments(ARG "" "SCOPE" "" ${ARGN})
    if(ARG_SCOPE)
        set(root ${CMAKE_BINARY_DIR}/generated/${ARG_SCOPE})
    else()
        set(root ${CMAKE_BINARY_DIR}/generated)
    endif()
    set(out_dir ${root}/tables)
    file(MAKE_DIRECTORY ${out_dir})
    foreach(tsv IN LISTS ARG_UNPARSED_ARGUMENTS)
        get_filename_component(name ${tsv} NAME_WE)
        set(out ${out_dir}/${name}.inc)
        add_custom_command(OUTPUT ${out}
            COMMAND tablegen ${tsv} ${out}
            DEPENDS tablegen ${tsv}
            COMMENT "Generating table ${name}"
            VERBATIM)
        target_sources(${target} PRIVATE ${out})
    endforeach()
    if(ARG_SCOPE)
        target_include_directories(${target} PRIVATE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()
