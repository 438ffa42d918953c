// The save area of the page's Asyncify engine (web/runner.js): while a read
// waits in the browser, an Asyncify build unwinds its call stack into this
// buffer and rebuilds it from here when the read is done. The area lies in
// the module's own data, so neither the allocator nor the stack can reach
// it; memory the page added at the end would be the allocator's, which
// takes everything up to the memory's size at its first call.
//
// Layout, as the engine uses it: two 32-bit words (where the saved stack
// goes on, where it must end), then the saved stack. An unwind that would
// pass the end traps instead of writing on.
//
// Size: the deepest read of the five programs saves 240 bytes (typeshow;
// measured on each program's Asyncify build after every unwind of its
// dialogue, a failing one and over-long lines included). 4 KiB is sixteen
// times that, for deeper call paths to a read to come. Nothing in the
// module calls these functions: the page finds them among the exports.
#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t kSaveAreaSize = 4096;
alignas(16) unsigned char save_area[kSaveAreaSize];

}  // namespace

extern "C" {

__attribute__((export_name("asyncify_save_area"))) std::uintptr_t console_asyncify_save_area() {
    return reinterpret_cast<std::uintptr_t>(save_area);
}

__attribute__((export_name("asyncify_save_area_size"))) std::size_t console_asyncify_save_area_size() {
    return sizeof save_area;
}

}  // extern "C"
