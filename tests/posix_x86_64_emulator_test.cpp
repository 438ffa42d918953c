// The x86-64 build run under the user-mode emulator qemu-x86_64, as it runs
// on a machine of another kind. The emulator computes the x87 unit's
// results and flags but drops its traps: the faults must still end in the
// report, found by a check after each operation, and a normal run must
// come out the same.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "cp866_texts.h"
#include "escaped.h"
#include "program_texts.h"
#include "report_checks.h"
#include "spawn_posix.h"

namespace {

using namespace transcript;

// The programs started through the emulator, by its path from the build's
// configuration.
Surroundings UnderTheEmulator() {
    Surroundings s;
    s.launcher = {QEMU_X86_64};
    return s;
}

class EmulatedX86 : public testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the address sanitizer's shadow memory does not fit in the emulator's address space";
#endif
        ASSERT_FALSE(std::string_view(QEMU_X86_64).ends_with("-NOTFOUND"))
            << "qemu-x86_64 not found: install qemu-user (scripts/setup does)";
    }
};

TEST_F(EmulatedX86, FaultsEndInTheReport) {
    for (const auto& c : texts::Faults()) {
        SCOPED_TRACE(c.program + " " + Escaped(c.input));
        const auto r = RunProgram(texts::ProgramPath(c.program), c.input, {}, UnderTheEmulator());
        EXPECT_TRUE(StoppedWith(r, c.stop_kind, c.stop_message));
        EXPECT_EQ(Utf8FromCp866(r.out), Utf8FromCp866(c.out));  // shown as text
    }
}

TEST_F(EmulatedX86, ANormalRunIsTheSame) {
    const auto r = RunProgram(RINGTEST_PATH, "0.3\n0.4\n\n", {}, UnderTheEmulator());
    EXPECT_TRUE(RanToEnd(r, texts::ringtest::FullRun(true)));
}

}  // namespace
