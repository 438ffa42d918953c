# A zip of the install tree (cpack --preset windows, web):
# console-exercises-<version>-<CONSOLE_ZIP_KIND>.zip.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${CONSOLE_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${CONSOLE_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "the console exercises authors")
set(CPACK_PACKAGE_FILE_NAME ${CONSOLE_PACKAGE_NAME}-${CONSOLE_PACKAGE_VERSION}-${CONSOLE_ZIP_KIND})
set(CPACK_STRIP_FILES ON)
include(CPack)
