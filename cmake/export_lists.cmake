# The names of an X-macro list in a header, and .def files made from them, so that a stand-in's exports and the
# binding table that the plug-in builds from the same list cannot drift apart.

# kumo_list_names(out HEADER header ITEM regex COUNT n)
# Every match of ITEM in HEADER (a regular expression whose first group is the name), in order; a count other
# than COUNT stops the configuration.
function(kumo_list_names out)
    cmake_parse_arguments(ARG "" "HEADER;ITEM;COUNT" "" ${ARGN})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_HEADER})
    file(READ ${ARG_HEADER} header_text)
    string(REGEX MATCHALL "${ARG_ITEM}" items "${header_text}")
    set(names)
    foreach(item IN LISTS items)
        string(REGEX REPLACE "^${ARG_ITEM}$" "\\1" name "${item}")
        list(APPEND names ${name})
    endforeach()
    list(LENGTH names count)
    if(NOT count EQUAL ARG_COUNT)
        get_filename_component(header_name ${ARG_HEADER} NAME)
        message(FATAL_ERROR "${header_name} lists ${count} entry points, not ${ARG_COUNT}")
    endif()
    set(${out} ${names} PARENT_SCOPE)
endfunction()

# kumo_write_def(path library name...): a .def file that exports the names, undecorated.
function(kumo_write_def path library)
    list(JOIN ARGN "\n    " export_lines)
    file(CONFIGURE OUTPUT ${path} CONTENT "LIBRARY ${library}\nEXPORTS\n    ${export_lines}\n" @ONLY)
endfunction()
