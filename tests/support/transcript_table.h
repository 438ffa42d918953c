// The programs' transcripts as data: tests/transcripts/NAME.txt, one file a
// program (the file's README gives the format). Every host's tests read
// them from here: the program tests of each build, the terminal tests, and
// the page's and the Windows console's checks, which have readers of their
// own in their own languages.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace transcript {

struct Transcript {
    std::string program;   // the file's name without .txt: the program it runs
    std::string name;      // the case's name, unique in its file
    std::string location;  // "ringtest.txt:12", for messages
    bool typed = false;    // given as a dialogue, so it can be typed at a console
    std::string input;     // standard input bytes
    std::string out;       // standard output, in code page 866
    // The dialogue as a console shows it (UTF-8): the output with each
    // answer echoed where it was typed and followed by "\n"; empty for a
    // case given as bytes.
    std::string screen;
    // The typed answers in order, and the output written before each
    // (UTF-8, CR LF as written); empty for a case given as bytes.
    std::vector<std::string> answers, before;
    std::string stop_kind, stop_message;  // the failure report; both empty for a normal end

    bool Stops() const { return !stop_kind.empty(); }
};

// A case as test listings show it: its file and line.
void PrintTo(const Transcript& t, std::ostream* os);

// A program's file: its texts (code page 866, the shared ones included) and
// its cases.
struct TranscriptFile {
    std::string program;
    std::map<std::string, std::string, std::less<>> texts;
    std::vector<Transcript> cases;
};

// One file, from its text; `shared` holds text lines read first.
TranscriptFile ParseTranscripts(std::string_view program, std::string_view text, std::string_view shared = {});

// Every program file in `dir` (NAME.txt; _texts.txt is the shared texts), in
// name order. Throws std::runtime_error naming the file and line of the
// first mistake in the data.
std::vector<TranscriptFile> LoadTranscripts(const std::string& dir);

// The files of the directory the tests read (TRANSCRIPT_DIR, from the
// build), loaded once.
const std::vector<TranscriptFile>& TranscriptFiles();

// Every case of every file there, in order.
std::vector<Transcript> AllTranscripts();

// The case `name` of `program`; throws std::out_of_range when there is none.
const Transcript& FindTranscript(std::string_view program, std::string_view name);

// The text `name` of `program`'s file in code page 866, as the program
// writes it; throws std::out_of_range when there is none.
const std::string& TranscriptText(std::string_view program, std::string_view name);

}  // namespace transcript
