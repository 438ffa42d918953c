// A counted run of bytes in a fixed array: the layer builds every text it
// writes (numbers, the report, names) into one of these, without the heap.
#pragma once

#include <cstddef>
#include <string_view>

namespace console {

template <std::size_t N>
struct Text {
    char bytes[N] = {};
    std::size_t size = 0;

    constexpr std::string_view view() const { return {bytes, size}; }
    constexpr operator std::string_view() const { return view(); }

    // Appends what fits and drops the rest; every caller bounds its parts
    // so that nothing it needs is dropped.
    constexpr void Append(char c) {
        if (size < N) bytes[size++] = c;
    }
    constexpr void Append(std::string_view s) {
        for (const char c : s) Append(c);
    }
};

}  // namespace console
