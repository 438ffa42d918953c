// A report's location tells the places that stop a program apart: each
// place reports its own, the same on every run.
#include <gtest/gtest.h>

#include <string>

#include "report_checks.h"

namespace {

using transcript::ReportLocation;
using transcript::RunProgram;

class Locations : public testing::Test {
protected:
    void SetUp() override {
        if (!transcript::ProgramsReportLocations())
            GTEST_SKIP() << "these programs run where code has no address: every location is 0";
    }
};

TEST_F(Locations, RingtestTellsItsFailuresApart) {
    const auto location = [](const char* input) { return ReportLocation(RunProgram(RINGTEST_PATH, input).err); };
    const std::string bad_x = location("abc\n");
    EXPECT_EQ(bad_x, location("xyz\n"));
    EXPECT_NE(bad_x, location("0\nabc\n"));
    EXPECT_NE(bad_x, location("1e400\n"));
}

TEST_F(Locations, EachFaultingOperationOfPiecewiseReportsItsOwnPlace) {
    // The store of z, the store of y and the division are three places of
    // the program; a fault at each reports its own location, and the same
    // place the same location whatever the value.
    const auto location = [](const char* answer) {
        return ReportLocation(RunProgram(PIECEWISE_PATH, std::string(answer) + "\n").err);
    };
    const std::string store_z = location("1e308"), store_y = location("-1e308"), division = location("-2.5");
    EXPECT_NE(store_z, store_y);
    EXPECT_NE(store_z, division);
    EXPECT_NE(store_y, division);
    EXPECT_EQ(store_z, location("1.5e308"));
    EXPECT_EQ(store_y, location("-1.5e308"));
}

}  // namespace
