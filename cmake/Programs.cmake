# The table of the programs, programs.txt: a row a program, in the order
# the page, the manual page and the packages list them, each row the
# program's name, its line in English and its line in Russian, separated
# by tabs. Gives PROGRAMS, the names, and for each name
# PROGRAM_LINE_EN_<name> and PROGRAM_LINE_RU_<name>; a row of another form
# stops the configuration.
set(program_table ${CMAKE_SOURCE_DIR}/programs.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${program_table})
# A semicolon would split a row, as CMake's lists are separated by them.
file(READ ${program_table} table_text)
if(table_text MATCHES ";")
  message(FATAL_ERROR "programs.txt holds a semicolon, which its rows cannot have.")
endif()
file(STRINGS ${program_table} program_rows ENCODING UTF-8)
set(PROGRAMS)
foreach(row ${program_rows})
  if(row MATCHES "^([a-z][a-z0-9_]*)\t([^\t]+)\t([^\t]+)$")
    list(APPEND PROGRAMS ${CMAKE_MATCH_1})
    set(PROGRAM_LINE_EN_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    set(PROGRAM_LINE_RU_${CMAKE_MATCH_1} "${CMAKE_MATCH_3}")
  elseif(NOT row STREQUAL "")
    message(FATAL_ERROR "programs.txt: '${row}' is not a name, an English line and a Russian line separated by tabs.")
  endif()
endforeach()
if(NOT PROGRAMS)
  message(FATAL_ERROR "programs.txt names no program.")
endif()
