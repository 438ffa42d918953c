// transcript_dump DIR: every case of the transcript table in DIR, one JSON
// line a case, as the Python and JavaScript readers dump them
// (tests/transcripts/transcripts.py dump DIR, transcripts.mjs dump DIR), so
// that a test can compare the three readers byte for byte. Text fields are
// their bytes as they are, but for the quote, the backslash and the control
// characters; input and out are in hexadecimal. A mistake in the data goes
// to standard error with exit status 1.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "transcript_table.h"

namespace {

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (b < 0x20 || b == 0x7F) {
            char escaped[7];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", b);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string Hex(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
        out += digits;
    }
    return out;
}

std::string Listed(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + Quoted(items[i]);
    return out + "]";
}

std::string DumpLine(const transcript::Transcript& t) {
    return "{\"program\":" + Quoted(t.program) + ",\"name\":" + Quoted(t.name) + ",\"location\":" +
           Quoted(t.location) + ",\"typed\":" + (t.typed ? "true" : "false") + ",\"input\":\"" + Hex(t.input) +
           "\",\"out\":\"" + Hex(t.out) + "\",\"screen\":" + Quoted(t.screen) + ",\"answers\":" + Listed(t.answers) +
           ",\"before\":" + Listed(t.before) + ",\"stop_kind\":" + Quoted(t.stop_kind) +
           ",\"stop_message\":" + Quoted(t.stop_message) + "}\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: transcript_dump DIR\n", stderr);
        return 2;
    }
    std::string dump;
    try {
        for (const transcript::TranscriptFile& file : transcript::LoadTranscripts(argv[1]))
            for (const transcript::Transcript& t : file.cases) dump += DumpLine(t);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::fwrite(dump.data(), 1, dump.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
