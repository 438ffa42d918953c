// Every transcript of the table (tests/transcripts/) run as a real process
// of this build: the input bytes in, the exact output bytes, the report and
// the exit status out. A new program's file runs here with no other edit.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "escaped.h"
#include "program_texts.h"
#include "report_checks.h"
#include "transcript_table.h"

namespace {

using transcript::Transcript;

class Transcripts : public testing::TestWithParam<Transcript> {};

TEST_P(Transcripts, Run) {
    const Transcript& t = GetParam();
    SCOPED_TRACE(t.location + " " + t.name);
    const auto r = transcript::RunProgram(texts::ProgramPath(t.program), t.input);
    if (t.Stops()) {
        EXPECT_EQ(transcript::Escaped(r.out), transcript::Escaped(t.out));
        EXPECT_TRUE(transcript::StoppedWith(r, t.stop_kind, t.stop_message));
    } else {
        EXPECT_TRUE(transcript::RanToEnd(r, t.out));
    }
}

// A test name of the program and the case's name: letters and digits, the
// rest as "_", with the case's line so that names stay unique.
std::string NameOf(const testing::TestParamInfo<Transcript>& info) {
    std::string name = info.param.program + "_";
    for (const char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name + "_" + info.param.location.substr(info.param.location.find(':') + 1);
}

INSTANTIATE_TEST_SUITE_P(Table, Transcripts, testing::ValuesIn(transcript::AllTranscripts()), NameOf);

}  // namespace
