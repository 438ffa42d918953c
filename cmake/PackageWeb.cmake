# The web site (cpack --preset web): the zip
# console-exercises-<version>-web.zip, a static site that runs the
# programs in a browser, served by any static host as it is, opened from
# disk, offline once visited, and installable as an app: the page with its
# one bundled script and its style, the manifest and icons, the service
# worker, each program as NAME.wasm with its Asyncify build for browsers
# without WebAssembly's promise integration, typeshow's stores as
# stores.wasm (the bytes its picture draws, stores/), each module's embed (a
# script that carries it in base64, for file://), and the project's
# licence.
#
# The build keeps the site in build/wasi/site up to date, one step per
# output, each run only when what it reads has changed: a program's
# bin/NAME.wasm when the program is linked anew, its bin/NAME.asyncify.wasm
# from that, each module's embed bin/NAME[.asyncify].wasm.js from its
# module, the page's files (the bundle, the icons) when web/, the licence or
# programs.txt change, and, last, sw.js whenever any other file of the site
# changed, since its cache's name is their hash. A build with nothing
# changed runs none of them. scripts/build-site does each step (and, by
# hand, the whole site at once); `./run web` serves the site.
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
  foreach(file ${module} ${asyncify})
    get_filename_component(name ${file} NAME)
    add_custom_command(OUTPUT ${file}.js
      COMMAND ${build_site} --embed ${file} ${file}.js
      DEPENDS ${file} ${build_site}
      COMMENT "Site: bin/${name}.js"
      VERBATIM)
    list(APPEND site_outputs ${file}.js)
  endforeach()
endforeach()

# typeshow's stores (stores/, the target stores_module): a module the page
# calls between runs, never one that waits for input, so it needs no
# Asyncify build.
set(stores_module ${site_dir}/bin/stores.wasm)
add_custom_command(OUTPUT ${stores_module}
  COMMAND ${build_site} --strip $<TARGET_FILE:stores_module> ${stores_module}
  DEPENDS stores_module ${build_site}
  COMMENT "Site: bin/stores.wasm"
  VERBATIM)
add_custom_command(OUTPUT ${stores_module}.js
  COMMAND ${build_site} --embed ${stores_module} ${stores_module}.js
  DEPENDS ${stores_module} ${build_site}
  COMMENT "Site: bin/stores.wasm.js"
  VERBATIM)
list(APPEND site_outputs ${stores_module} ${stores_module}.js)

# The page's files, with what they are made from: index.html holds
# web/style.css and web/boot.js and web/app.js with the modules they
# import, bundled; pictures.js is web/pictures.js; the PNG icons are drawn
# from icon.svg.
# The step also removes what the site no longer holds, so it runs again when
# programs.txt changes.
file(GLOB page_scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.js ${CMAKE_SOURCE_DIR}/web/pictures/*.js)
list(REMOVE_ITEM page_scripts ${CMAKE_SOURCE_DIR}/web/sw.js)
file(GLOB page_styles CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.css)
set(page_outputs)
foreach(name index.html pictures.js manifest.webmanifest icon.svg icon-192.png icon-512.png LICENSE.txt)
  list(APPEND page_outputs ${site_dir}/${name})
endforeach()
add_custom_command(OUTPUT ${page_outputs}
  COMMAND ${build_site} --page ${site_dir}
  DEPENDS ${page_scripts} ${page_styles} ${CMAKE_SOURCE_DIR}/web/index.html
          ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest ${CMAKE_SOURCE_DIR}/web/icon.svg
          ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/programs.txt ${build_site}
  COMMENT "Site: the page"
  VERBATIM)
list(APPEND site_outputs ${page_outputs})

# The service worker last: its list of files and its version, a hash of
# them, are those of every other output.
add_custom_command(OUTPUT ${site_dir}/sw.js
  COMMAND ${build_site} --worker ${site_dir}
  DEPENDS ${site_outputs} ${CMAKE_SOURCE_DIR}/web/sw.js ${build_site}
  COMMENT "Site: sw.js"
  VERBATIM)
list(APPEND site_outputs ${site_dir}/sw.js)

add_custom_target(site ALL DEPENDS ${site_outputs})
install(DIRECTORY ${site_dir}/ DESTINATION .)

set(CONSOLE_ZIP_KIND web)
include(${CMAKE_CURRENT_LIST_DIR}/PackageZip.cmake)
