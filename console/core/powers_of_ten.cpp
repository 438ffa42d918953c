// The power-of-ten tables and the scaling by a power of ten.
#include "powers_of_ten.h"

namespace console {

// The compiler converts these decimal literals correctly rounded to the
// extended format; a test recomputes every entry independently.
const extended kSmallPowers[32] = {
    1e0L,
    1e1L,
    1e2L,
    1e3L,
    1e4L,
    1e5L,
    1e6L,
    1e7L,
    1e8L,
    1e9L,
    1e10L,
    1e11L,
    1e12L,
    1e13L,
    1e14L,
    1e15L,
    1e16L,
    1e17L,
    1e18L,
    1e19L,
    1e20L,
    1e21L,
    1e22L,
    1e23L,
    1e24L,
    1e25L,
    1e26L,
    1e27L,
    1e28L,
    1e29L,
    1e30L,
    1e31L,
};
const extended kMediumPowers[15] = {
    1e32L,
    1e64L,
    1e96L,
    1e128L,
    1e160L,
    1e192L,
    1e224L,
    1e256L,
    1e288L,
    1e320L,
    1e352L,
    1e384L,
    1e416L,
    1e448L,
    1e480L,
};
const extended kLargePowers[9] = {
    1e512L,
    1e1024L,
    1e1536L,
    1e2048L,
    1e2560L,
    1e3072L,
    1e3584L,
    1e4096L,
    1e4608L,
};

namespace {

constexpr std::int32_t kScaleLimit = 5120;

}  // namespace

extended ScaleByPowerOfTen(extended v, std::int32_t n) {
    if (n == 0) return v;
    if (n >= kScaleLimit) return std::numeric_limits<extended>::infinity();
    if (n <= -kScaleLimit) return 0.0L;
    const unsigned a = n > 0 ? static_cast<unsigned>(n) : static_cast<unsigned>(-n);
    const extended factor_a = kSmallPowers[a % 32];
    const unsigned medium = (a / 32) % 16;
    const unsigned large = a / 512;
    // Each step is rounded to extended and settled before the next, so an
    // overflow faults at the step that causes it.
    if (n > 0) {
        v = Settle(v * factor_a);
        if (medium != 0) v = Settle(v * kMediumPowers[medium - 1]);
        if (large != 0) v = Settle(v * kLargePowers[large - 1]);
    } else {
        v = Settle(v / factor_a);
        if (medium != 0) v = Settle(v / kMediumPowers[medium - 1]);
        if (large != 0) v = Settle(v / kLargePowers[large - 1]);
    }
    return v;
}

}  // namespace console
