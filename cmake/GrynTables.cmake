# gryn_tables(<target> <table.tsv>... [SCOPE <name>]): generates "tables/<name>.inc" from each
# data table with tablegen and makes it includable by the target. With a scope the tables go to
# their own folder and only the target sees them (the tables of a settings layer are its own);
# without one they are shared through the target's public include path.
#
# A table with an @constants, @enum, @enumclass or @enumtype line also gets a header of names, "names/<name>.h", under
# the folder gryn_tables_names_root(<var> [<scope>]) gives; the target sees it, and so does
# whatever the caller adds that folder to (names are meant to be shared where rows are not).
function(gryn_tables_names_root var)
    if(ARGC GREATER 1)
        set(${var} ${CMAKE_BINARY_DIR}/generated/names/${ARGV1} PARENT_SCOPE)
    else()
        set(${var} ${CMAKE_BINARY_DIR}/generated/names/shared PARENT_SCOPE)
    endif()
endfunction()

function(gryn_tables target)
    cmake_parse_arguments(ARG "" "SCOPE" "" ${ARGN})
    if(ARG_SCOPE)
        set(root ${CMAKE_BINARY_DIR}/generated/${ARG_SCOPE})
        gryn_tables_names_root(names_root ${ARG_SCOPE})
    else()
        set(root ${CMAKE_BINARY_DIR}/generated)
        gryn_tables_names_root(names_root)
    endif()
    set(out_dir ${root}/tables)
    file(MAKE_DIRECTORY ${out_dir} ${names_root}/names)
    foreach(tsv IN LISTS ARG_UNPARSED_ARGUMENTS)
        get_filename_component(name ${tsv} NAME_WE)
        set(out ${out_dir}/${name}.inc)
        # Whether the table names its rows decides the outputs, so an edit of it reconfigures.
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tsv})
        file(STRINGS ${tsv} names_line REGEX "^@(constants|enum|enumclass|enumtype)[ \t]")
        if(names_line)
            set(header ${names_root}/names/${name}.h)
            # The further tables an @enumclass or @enumtype line names (after its four words) feed the header.
            set(more "")
            if(names_line MATCHES "^@enum(class|type)[ \t]")
                string(REGEX REPLACE "[ \t]+" ";" words "${names_line}")
                list(LENGTH words count)
                if(count GREATER 4)
                    list(SUBLIST words 4 -1 more)
                endif()
                get_filename_component(folder ${tsv} DIRECTORY)
                list(TRANSFORM more PREPEND ${folder}/)
                set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${more})
            endif()
            add_custom_command(OUTPUT ${out} ${header}
                COMMAND tablegen ${tsv} ${out} ${header}
                DEPENDS tablegen ${tsv} ${more}
                COMMENT "Generating table ${name} and its names"
                VERBATIM)
            target_sources(${target} PRIVATE ${out} ${header})
        else()
            add_custom_command(OUTPUT ${out}
                COMMAND tablegen ${tsv} ${out}
                DEPENDS tablegen ${tsv}
                COMMENT "Generating table ${name}"
                VERBATIM)
            target_sources(${target} PRIVATE ${out})
        endif()
    endforeach()
    if(ARG_SCOPE)
        target_include_directories(${target} PRIVATE ${root} ${names_root})
    else()
        target_include_directories(${target} PUBLIC ${root} ${names_root})
    endif()
endfunction()
