# Manual pages, package documents and the Debian package (the other
# packages: PackageWindows.cmake and PackageWeb.cmake, both zips made by
# PackageZip.cmake).
#
# `cmake --install` puts the programs, their manual page and the package
# documents under any prefix (~/.local works as well as /usr/local);
# `cpack --preset deb` packs the same install tree under /usr, and
# `cpack --preset deb-arm64` that of the arm64 cross build.

include(GNUInstallDirs)


# One page describes all the programs; each program's name is a symbolic
# link to it. Debian wants pages gzip-compressed with -9 and without a time
# stamp (-n), so that the same page always packs to the same bytes.
set(man_page ${CONSOLE_PACKAGE_NAME}.1)
set(man_dir ${CMAKE_BINARY_DIR}/man)
set(docs_dir ${CMAKE_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${man_dir} ${docs_dir})

add_custom_command(
  OUTPUT ${man_dir}/${man_page}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/man/${man_page} ${man_dir}/${man_page}
  COMMAND gzip -9nf ${man_dir}/${man_page}
  DEPENDS ${CMAKE_SOURCE_DIR}/man/${man_page}
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_command(
  OUTPUT ${docs_dir}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/changelog ${docs_dir}/changelog
  COMMAND gzip -9nf ${docs_dir}/changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the package change log"
  VERBATIM)
add_custom_target(package_documents ALL
  DEPENDS ${man_dir}/${man_page}.gz ${docs_dir}/changelog.gz)

set(man_links)
foreach(program ${PROGRAMS})
  file(CREATE_LINK ${man_page}.gz ${man_dir}/${program}.1.gz SYMBOLIC)
  list(APPEND man_links ${man_dir}/${program}.1.gz)
endforeach()

install(FILES ${man_dir}/${man_page}.gz ${man_links}
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${docs_dir}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CONSOLE_PACKAGE_NAME})

# The Debian package. Dependencies are read from the programs themselves by
# dpkg-shlibdeps (from dpkg-dev), so they follow whatever the link needs.
set(CPACK_GENERATOR DEB)
# A native build's package is for this machine's architecture (CPack asks
# dpkg). A cross build's is for the target's: dpkg-architecture gives the
# Debian name of the compiler's GNU type (aarch64-linux-gnu: arm64), and
# cmake/CPackDebianHost.cmake hands it to dpkg-shlibdeps when cpack runs.
if(CMAKE_CROSSCOMPILING)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
    OUTPUT_VARIABLE target_gnu_type OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND dpkg-architecture -t${target_gnu_type} -qDEB_HOST_ARCH
    OUTPUT_VARIABLE target_debian_arch OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET RESULT_VARIABLE arch_result)
  if(NOT arch_result EQUAL 0 OR target_debian_arch STREQUAL "")
    message(FATAL_ERROR "dpkg-architecture found no Debian architecture for ${target_gnu_type}: "
                        "install dpkg-dev (scripts/setup does).")
  endif()
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${target_debian_arch})
endif()
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/CPackDebianHost.cmake)
set(CPACK_PACKAGE_NAME ${CONSOLE_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${CONSOLE_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR ${CONSOLE_PACKAGE_VENDOR})
set(CPACK_PACKAGE_CONTACT ${CONSOLE_PACKAGE_CONTACT})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Words into lines of at most WIDTH bytes (a word longer than that alone on
# its line), joined by line ends.
function(console_wrap out text width)
  string(REPLACE " " ";" words "${text}")
  set(wrapped "")
  set(line "")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(line STREQUAL "")
      set(line "${word}")
    elseif(length GREATER width)
      string(APPEND wrapped "${line}\n")
      set(line "${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  set(${out} "${wrapped}${line}" PARENT_SCOPE)
endfunction()

# The description's first paragraph names each program of programs.txt
# with its English line: "typeshow shows ..., ringtest tells ... and
# primetest tells ...".
set(program_clauses)
foreach(program ${PROGRAMS})
  list(APPEND program_clauses "${program} ${PROGRAM_LINE_EN_${program}}")
endforeach()
list(POP_BACK program_clauses last_clause)
list(JOIN program_clauses ", " program_list)
if(program_list STREQUAL "")
  set(program_list "${last_clause}")
else()
  set(program_list "${program_list} and ${last_clause}")
endif()
console_wrap(programs_paragraph
  "Interactive console programs, each one exercise: ${program_list}." 72)

# CPack indents the lines after the summary and turns an empty line into
# the " ." paragraph break, so the text is written without either.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "small console exercises in numeric computation
${programs_paragraph}

Each asks for its numbers on standard input and prints its result in
Russian, in code page 866 with CR LF line ends; on a terminal the text is
converted to the character set of the locale. All arithmetic is done in
the x87 80-bit extended format: by the x87 unit on amd64, and on other
machines by a software implementation of that format which rounds every
operation exactly as the x87 unit does.")
include(CPack)
