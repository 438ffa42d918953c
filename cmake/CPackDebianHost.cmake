# Read by cpack while it builds the package (CPACK_PROJECT_CONFIG_FILE).
#
# dpkg-shlibdeps takes the package's architecture from DEB_HOST_ARCH, and
# without it assumes this machine's. For a cross build's package the
# variable names the target, so dpkg-shlibdeps reads the programs with that
# architecture's objdump (aarch64-linux-gnu-objdump, from the cross binutils)
# and looks for their libraries first in its multiarch directories
# (/lib/aarch64-linux-gnu), where Debian's libc6:arm64 lies with its symbols
# file. Left to itself it would read them with this machine's objdump, which
# does not know the arm64 format, and find the arm64 C library only through
# the ld.so.conf entry that libc6:arm64 happens to add.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
endif()
