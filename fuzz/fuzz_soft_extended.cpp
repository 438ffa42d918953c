// The software extended format against the x87 unit: one operation per
// input, the same operands on both sides, the result's bits and all the
// status flags compared.
//
// Input layout: byte 0 picks the operation (its value modulo the count of
// operations, in the order of x87::Operation); bytes 1-10 and 11-20 are the
// two extended operands (significand, then sign and exponent), made
// canonical: the integer bit is set for a non-zero exponent field and clear
// for a zero one. Bytes 21-28 are the double of FromDouble and the integer
// of FromInt64. Missing bytes are zero.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "x87_reference.h"
#include "fuzz_support.h"
#include "float80.h"
#include "extended_format.h"

namespace {

using console::soft::Float80;

Float80 CanonicalAt(const std::uint8_t* bytes) {
    Float80 v{};
    std::memcpy(&v.significand, bytes, 8);
    std::memcpy(&v.sign_exponent, bytes + 8, 2);
    using console::extended_format::kIntegerBit;
    if ((v.sign_exponent & console::extended_format::kExponentAllOnes) == 0) v.significand &= ~kIntegerBit;
    else v.significand |= kIntegerBit;
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint8_t bytes[29] = {};
    std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
    const auto op = static_cast<x87::Operation>(bytes[0] % x87::kOperationCount);
    x87::Operands in{};
    in.a = CanonicalAt(bytes + 1);
    in.b = CanonicalAt(bytes + 11);
    std::memcpy(&in.d, bytes + 21, 8);
    std::memcpy(&in.i, bytes + 21, 8);
    const x87::X87Environment environment;
    const std::string mismatch = x87::Mismatch(op, in, x87::kFlagMask);
    fuzzing::Require(mismatch.empty(), "the software gives the x87 unit's bits and flags", x87::NameOf(op), mismatch);
    return 0;
}
