# The web site (cpack --preset web): the zip
# console-exercises-<version>-web.zip, a static site that runs the five
# programs in a browser: the page, its scripts and styles, the terminal
# widget, each program as NAME.wasm with its Asyncify build for browsers
# without WebAssembly's promise integration, the project's licence and the
# terminal widget's licence notice. Served by any static host as it is.
#
# scripts/build-site assembles it in build/wasi/site from the modules the
# build makes (and runs `npm ci` in web/ for the terminal widget when its
# packages are missing); `./run web` serves it.
set(site_dir ${CMAKE_BINARY_DIR}/site)
add_custom_target(site ALL
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/build-site ${CMAKE_RUNTIME_OUTPUT_DIRECTORY} ${site_dir}
  DEPENDS ${PROGRAMS}
  COMMENT "Assembling the web site in ${site_dir}"
  VERBATIM)
install(DIRECTORY ${site_dir}/ DESTINATION .)

set(CONSOLE_ZIP_KIND web)
include(${CMAKE_CURRENT_LIST_DIR}/PackageZip.cmake)
