# The Windows package (cpack --preset windows): the zip
# console-exercises-<version>-win64.zip, one folder holding the programs
# of programs.txt (one static .exe each, nothing else needed), README.txt
# for Windows users and the licence as LICENSE.txt. Unpacked anywhere, the
# programs start from that folder.

# Both texts go in with CR LF line ends, whatever the sources have: a .txt
# file on Windows has them, and `type` and `more` in cmd, Notepad before
# Windows 10 1809 and WordPad show LF-only text as one long line. The
# programs' own output has CR LF too.
set(windows_texts ${CMAKE_BINARY_DIR}/windows-texts)
foreach(text README.txt=packaging/README.txt LICENSE.txt=LICENSE)
  string(REPLACE "=" ";" text ${text})
  list(GET text 0 name)
  list(GET text 1 source)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${source})
    message(FATAL_ERROR "${source} is missing: the Windows package holds it as ${name}.")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${source})
  file(READ ${CMAKE_SOURCE_DIR}/${source} content)
  # @ONLY: neither text has @NAME@ forms, so it is copied as it is.
  file(CONFIGURE OUTPUT ${windows_texts}/${name} CONTENT "${content}" @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${windows_texts}/${name} DESTINATION .)
endforeach()

set(CONSOLE_ZIP_KIND win64)
include(${CMAKE_CURRENT_LIST_DIR}/PackageZip.cmake)
