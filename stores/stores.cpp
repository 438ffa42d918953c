// typeshow's stores of x, y and z, byte for byte.
#include "stores.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "extended.h"
#include "number_word.h"
#include "reader.h"

namespace stores {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the bytes are copied out of memory as the machine holds them: little-endian");

using console::comp;
using console::extended;
using console::real;

// The reader's buffer: any size works, since the reader refills it; one
// line's typical answer fits at once.
constexpr std::size_t kReadBuffer = 256;

// A line in memory, handed out in one piece and then end of input.
struct MemoryLine {
    std::string_view rest;
};

long ReadMemoryLine(void* context, unsigned char* buffer, std::size_t capacity, console::IoError*) {
    auto* line = static_cast<MemoryLine*>(context);
    const std::size_t size = line->rest.size() < capacity ? line->rest.size() : capacity;
    std::memcpy(buffer, line->rest.data(), size);
    line->rest.remove_prefix(size);
    return static_cast<long>(size);
}

// ReadReal's word and value: no word (end of input) is +0; an invalid
// word gives the value its leading digits built up.
console::RealWord ReadAnswer(console::shell::Source line) {
    unsigned char buffer[kReadBuffer];
    console::shell::Reader reader(line, buffer, sizeof buffer);
    char word[console::kRealWordLimit];
    const console::shell::Reader::Word taken = reader.TakeWord(word, sizeof word);
    if (taken.size == 0) return {0, taken.error.code == 0};
    console::RealWord read = console::ConvertRealWord({word, taken.size});
    if (taken.error.code != 0) read.valid = false;
    return read;
}

}  // namespace

Stored Store(Type type, console::shell::Source line) {
    const console::RealWord read = ReadAnswer(line);
    Stored stored{read.valid, {}};
    switch (type) {
        case Type::Real: {
            const real x = console::StoreReal(read.value);
            std::memcpy(stored.bytes, &x, sizeof x);
            break;
        }
        case Type::Extended: {
            const console::ExtendedFields y = read.value.Fields();
            const std::uint16_t sign_exponent = static_cast<std::uint16_t>((y.negative ? 0x8000u : 0u) | y.exponent);
            std::memcpy(stored.bytes, &y.significand, sizeof y.significand);
            std::memcpy(stored.bytes + sizeof y.significand, &sign_exponent, sizeof sign_exponent);
            break;
        }
        case Type::Comp: {
            const comp z = console::StoreComp(read.value);
            std::memcpy(stored.bytes, &z, sizeof z);
            break;
        }
    }
    return stored;
}

Stored Store(Type type, std::string_view line) {
    MemoryLine source{line};
    return Store(type, console::shell::Source{ReadMemoryLine, &source});
}

}  // namespace stores
