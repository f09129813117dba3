# Writes OUTPUT, the page, from TEMPLATE with the resource tables in TABLES
# (their paths) put where it says @TABLES@, as one JSON object with a
# member for each table, named as its file: the page's script takes every
# text it shows from them. Run by the build with cmake -P.
cmake_minimum_required(VERSION 3.25)

set(members "")
foreach(table IN LISTS TABLES)
    get_filename_component(name "${table}" NAME_WE)
    file(READ "${table}" json)
    string(JSON type ERROR_VARIABLE error TYPE "${json}")
    if(error OR NOT type STREQUAL "OBJECT")
        message(FATAL_ERROR "${table} is not a JSON object: ${error}")
    endif()
    if(members)
        string(APPEND members ",\n")
    endif()
    string(APPEND members "\"${name}\": ${json}")
endforeach()
# The tables sit inside a script element, which "</" would close early.
string(FIND "${members}" "</" closing)
if(NOT closing EQUAL -1)
    message(FATAL_ERROR "a resource table holds \"</\", which the page cannot carry inside its script element")
endif()

file(READ "${TEMPLATE}" page)
string(REPLACE "@TABLES@" "{\n${members}\n}" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
