// The programs' texts and a few of their transcripts, for the tests that
// put the programs in odd surroundings. All of it comes from the transcript
// table (tests/transcripts/), the one home of the programs' texts.
#pragma once

#include <string>
#include <vector>

#include "transcript_table.h"

namespace texts {

inline std::string Text(const char* program, const char* name) { return transcript::TranscriptText(program, name); }

namespace ringtest {

inline const std::string kPromptX = Text("ringtest", "x");
inline const std::string kPromptY = Text("ringtest", "y");
inline const std::string kSignOff = Text("ringtest", "signoff");

// The whole output of a run with a point inside the ring, or outside it.
inline std::string FullRun(bool inside) {
    return transcript::FindTranscript("ringtest", inside ? "inside: 0.25 only in real arithmetic" : "the origin").out;
}

}  // namespace ringtest

// The program file of a transcript's program in this build.
inline std::string ProgramPath(const std::string& program) {
    return std::string(PROGRAM_DIR) + "/" + program + PROGRAM_SUFFIX;
}

// For each program, a transcript that takes it through its whole dialogue
// to its normal end: the table's first such case.
struct WholeRun {
    std::string program;  // its file
    std::string input;
};
inline std::vector<WholeRun> WholeRuns() {
    std::vector<WholeRun> runs;
    for (const transcript::TranscriptFile& file : transcript::TranscriptFiles()) {
        for (const transcript::Transcript& t : file.cases) {
            if (t.typed && !t.Stops()) {
                runs.push_back({ProgramPath(t.program), t.input});
                break;
            }
        }
    }
    return runs;
}

// Faults of the programs' own arithmetic, one of each kind, with what each
// wrote before it.
inline std::vector<transcript::Transcript> Faults() {
    return {transcript::FindTranscript("piecewise", "the pole at -2.5"),
            transcript::FindTranscript("piecewise", "an infinite x"),
            transcript::FindTranscript("ringtest", "x beyond real"),
            transcript::FindTranscript("typeshow", "2^63 stored into a comp")};
}

}  // namespace texts
