// The table the program tests read: the files of TRANSCRIPT_DIR (from the
// build), loaded once.
#include <stdexcept>
#include <string>

#include "transcript_table.h"

namespace transcript {

// The table is loaded on the first call. If loading throws, the static stays unset and the next
// call tries again. References handed out by the lookups below point into it, so they hold until
// static objects are destroyed at exit.
const std::vector<TranscriptFile>& TranscriptFiles() {
    static const std::vector<TranscriptFile> files = LoadTranscripts(TRANSCRIPT_DIR);
    return files;
}

// Copies every case, file by file, in the order LoadTranscripts sorted them.
std::vector<Transcript> AllTranscripts() {
    std::vector<Transcript> all;
    for (const TranscriptFile& file : TranscriptFiles()) all.insert(all.end(), file.cases.begin(), file.cases.end());
    return all;
}

namespace {

const TranscriptFile& FileOf(std::string_view program) {
    for (const TranscriptFile& file : TranscriptFiles())
        if (file.program == program) return file;
    throw std::out_of_range("no transcripts of " + std::string(program));
}

}  // namespace

// An unknown program or name throws, so a misspelt lookup ends the test instead of yielding an
// empty case.
const Transcript& FindTranscript(std::string_view program, std::string_view name) {
    for (const Transcript& t : FileOf(program).cases)
        if (t.name == name) return t;
    throw std::out_of_range("no transcript '" + std::string(name) + "' of " + std::string(program));
}

// The text comes back in code page 866, since ParseTranscripts has converted it already.
const std::string& TranscriptText(std::string_view program, std::string_view name) {
    const auto& texts = FileOf(program).texts;
    const auto text = texts.find(name);
    if (text == texts.end()) throw std::out_of_range("no text '" + std::string(name) + "' of " + std::string(program));
    return text->second;
}

}  // namespace transcript
