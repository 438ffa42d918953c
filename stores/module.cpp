// stores.wasm: the library's Store as plain exports of a WebAssembly
// reactor, for the page's picture of typeshow (web/stores.js).
//
//   stores_store(type) -> 0 stored, 1 not a number, -1 no such type
//     type: 0 real, 1 extended, 2 comp. The answer line comes from the
//     import stores.read_line(buffer, capacity), called until it returns
//     0: each call copies the line's next 1..capacity bytes into buffer
//     and returns their count. The bytes stored are then at
//     stores_bytes(), SizeOf(type) of them.
//
// An arithmetic fault ends the module as it ends typeshow: the layer's
// failure stop writes the report on descriptor 2 and calls proc_exit(1);
// the page then takes a fresh instance.
//
// The line is read through the reader in pieces, so its length is not
// bounded by any buffer here, and the module needs no memory of the page's.
#include <cstddef>

#include "console.h"
#include "stores.h"

extern "C" {
__attribute__((import_module("stores"), import_name("read_line"))) long stores_read_line(unsigned char* buffer,
                                                                                        std::size_t capacity);
}

namespace {

unsigned char stored_bytes[10];

long ReadLine(void*, unsigned char* buffer, std::size_t capacity, console::IoError*) {
    return stores_read_line(buffer, capacity);
}

}  // namespace

extern "C" {

__attribute__((export_name("stores_store"))) int stores_store(int type) {
    // typeshow's start: its arithmetic, put in force once.
    static bool started = false;
    if (!started) {
        started = true;
        console::InitArithmetic();
    }
    if (type < 0 || type > 2) return -1;
    const stores::Type kind = static_cast<stores::Type>(type);
    const stores::Stored stored = stores::Store(kind, console::shell::Source{ReadLine, nullptr});
    for (std::size_t i = 0; i < stores::SizeOf(kind); ++i) stored_bytes[i] = stored.bytes[i];
    return stored.valid ? 0 : 1;
}

__attribute__((export_name("stores_bytes"))) const unsigned char* stores_bytes() { return stored_bytes; }

}  // extern "C"
