# The web site (cpack --preset web): the zip
# console-exercises-<version>-web.zip, a static site that runs the five
# programs in a browser: the page, its scripts and styles, the terminal
# widget, each program as NAME.wasm with its Asyncify build for browsers
# without WebAssembly's promise integration, the project's licence and the
# terminal widget's licence notice. Served by any static host as it is.
#
# The build keeps the site in build/wasi/site up to date, one step per
# output, each run only when what it reads has changed: a program's
# bin/NAME.wasm when the program is linked anew, its bin/NAME.asyncify.wasm
# from that, and the page's files when web/, the licence or programs.txt
# change. A build with nothing changed runs no wasm-opt. scripts/build-site
# does each step (and, by hand, the whole site at once); `./run web` serves
# the site.
set(site_dir ${CMAKE_BINARY_DIR}/site)
set(build_site ${CMAKE_SOURCE_DIR}/scripts/build-site)

set(site_outputs)
foreach(program ${PROGRAMS})
  set(module ${site_dir}/bin/${program}.wasm)
  set(asyncify ${site_dir}/bin/${program}.asyncify.wasm)
  add_custom_command(OUTPUT ${module}
    COMMAND ${build_site} --strip $<TARGET_FILE:${program}> ${module}
    DEPENDS ${program} ${build_site}
    COMMENT "Site: bin/${program}.wasm"
    VERBATIM)
  add_custom_command(OUTPUT ${asyncify}
    COMMAND ${build_site} --asyncify ${module} ${asyncify}
    DEPENDS ${module} ${build_site}
    COMMENT "Site: bin/${program}.asyncify.wasm"
    VERBATIM)
  list(APPEND site_outputs ${module} ${asyncify})
endforeach()

# The page's files, with what they are copied from. The step also removes
# what the site no longer holds, so it runs again when programs.txt changes.
file(GLOB page_sources CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/*.js ${CMAKE_SOURCE_DIR}/web/*.css)
set(page_outputs ${site_dir}/LICENSE ${site_dir}/vendor/xterm/xterm.mjs
  ${site_dir}/vendor/xterm/xterm.css ${site_dir}/vendor/xterm/LICENSE)
foreach(source ${page_sources})
  get_filename_component(name ${source} NAME)
  list(APPEND page_outputs ${site_dir}/${name})
endforeach()
add_custom_command(OUTPUT ${page_outputs}
  COMMAND ${build_site} --page ${site_dir}
  DEPENDS ${page_sources} ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/programs.txt
          ${CMAKE_SOURCE_DIR}/web/package-lock.json ${build_site}
  COMMENT "Site: the page"
  VERBATIM)
list(APPEND site_outputs ${page_outputs})

add_custom_target(site ALL DEPENDS ${site_outputs})
install(DIRECTORY ${site_dir}/ DESTINATION .)

set(CONSOLE_ZIP_KIND web)
include(${CMAKE_CURRENT_LIST_DIR}/PackageZip.cmake)
