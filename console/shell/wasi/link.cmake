# How every module that links the layer is linked on WASI (included by
# console/CMakeLists.txt).
#
# The save area of the page's Asyncify engine (asyncify_area.cpp) is
# called by nothing inside a module, only through its exports, so the
# linker is told to take its object out of the library.
target_link_options(console INTERFACE "LINKER:--undefined=console_asyncify_save_area")
