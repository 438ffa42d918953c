# The Windows package: a zip holding the five programs (one static .exe
# each), a README for Windows users and the licence, unpacked anywhere.
set(CONSOLE_PACKAGE_NAME console-exercises)
set(CONSOLE_PACKAGE_VERSION 1.0.0)

install(FILES ${CMAKE_SOURCE_DIR}/packaging/README.txt DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${CONSOLE_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${CONSOLE_PACKAGE_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${CONSOLE_PACKAGE_NAME}-${CONSOLE_PACKAGE_VERSION}-win64)
set(CPACK_STRIP_FILES ON)
include(CPack)
