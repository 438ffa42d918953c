// transcript_json DIR FILE: the transcript table in DIR written to FILE as
// JSON (transcript_json.h). A mistake in the data goes to standard error,
// naming its file and line, with exit status 1, and FILE is left as it was.
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "transcript_json.h"
#include "transcript_table.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: transcript_json DIR FILE\n", stderr);
        return 2;
    }
    std::string json;
    try {
        json = transcript::TranscriptJson(transcript::LoadTranscripts(argv[1]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file.write(json.data(), static_cast<std::streamsize>(json.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
