# gryn_tables(<target> <table.tsv>...): generates "tables/<name>.inc" from each data table
# with tablegen and makes it includable by the target.
function(gryn_tables target)
    set(out_dir ${CMAKE_BINARY_DIR}/generated/tables)
    file(MAKE_DIRECTORY ${out_dir})
    foreach(tsv IN LISTS ARGN)
        get_filename_component(name ${tsv} NAME_WE)
        set(out ${out_dir}/${name}.inc)
        add_custom_command(OUTPUT ${out}
            COMMAND tablegen ${tsv} ${out}
            DEPENDS tablegen ${tsv}
            COMMENT "Generating table ${name}"
            VERBATIM)
        target_sources(${target} PRIVATE ${out})
    endforeach()
    target_include_directories(${target} PUBLIC ${CMAKE_BINARY_DIR}/generated)
endfunction()
