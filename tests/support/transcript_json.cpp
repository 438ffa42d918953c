/*
 * Builds the whole JSON text in memory by appending to strings. TranscriptJson walks the files and
 * their texts, and CaseJson lays out one case. Fields that are text pass through JsonString, which
 * also replaces malformed UTF-8, while fields that are bytes pass through Hex and so need no
 * escaping. Separators go in front of each element but the first, so no list ends in a comma.
 */
#include "transcript_json.h"

#include <cstdio>

namespace transcript {
namespace {

// The length of the UTF-8 character that starts at `at`, or 0 when the
// bytes there are none.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
    // Plain char may be signed, and then bytes from 0x80 up would compare as negative numbers.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(at);
    if (lead < 0x80) return 1;
    // Leads 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only begin overlong
    // forms, so they all get 0.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    // The size check has to come before the loop, which reads length - 1 bytes past the lead.
    if (length == 0 || lead > 0xF4 || at + length > text.size()) return 0;
    // The shift leaves the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // D0 90 gives 0x10, then 0x10 << 6 | 0x10 = 0x410.
    char32_t c = lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    // The smallest code point that needs this length. E0 80 80 decodes to 0, below 0x800, and is
    // refused as overlong.
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

std::string Listed(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + JsonString(items[i]);
    return out + "]";
}

std::string CaseJson(const Transcript& t) {
    return "{\"name\":" + JsonString(t.name) + ",\"location\":" + JsonString(t.location) +
           ",\"typed\":" + (t.typed ? "true" : "false") + ",\"input\":\"" + Hex(t.input) + "\",\"out\":\"" +
           Hex(t.out) + "\",\"screen\":" + JsonString(t.screen) + ",\"answers\":" + Listed(t.answers) +
           ",\"before\":" + Listed(t.before) + ",\"stop_kind\":" + JsonString(t.stop_kind) +
           ",\"stop_message\":" + JsonString(t.stop_message) + "}";
}

}  // namespace

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        const auto b = static_cast<unsigned char>(c);
        const std::size_t length = Utf8Length(text, at);
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (b < 0x20 || b == 0x7F) {
            // Backslash, u, four digits and the closing null make seven.
            char escaped[7];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", b);
            out += escaped;
        } else if (length == 0) {
            // Only one byte is consumed here, so a character cut short after E2 82 shows as two
            // replacements.
            out += "\\ufffd";
        } else {
            out += text.substr(at, length);
            at += length;
            continue;
        }
        ++at;
    }
    return out + "\"";
}

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        // Unsigned, so that the shift gives an index from 0 to 15: 0x8E gives 8 and 14, hence
        // "8e".
        const auto b = static_cast<unsigned char>(c);
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
    }
    return out;
}

std::string TranscriptJson(const std::vector<TranscriptFile>& files) {
    std::string out = "{\"programs\":[";
    for (std::size_t f = 0; f < files.size(); ++f) {
        const TranscriptFile& file = files[f];
        // The std::string is needed because two character pointers cannot be added.
        out += std::string(f ? "," : "") + "\n{\"program\":" + JsonString(file.program) + ",\"texts\":{";
        bool first = true;
        for (const auto& [name, value] : file.texts) {
            out += std::string(first ? "" : ",") + JsonString(name) + ":\"" + Hex(value) + "\"";
            first = false;
        }
        out += "},\"cases\":[";
        for (std::size_t i = 0; i < file.cases.size(); ++i) out += (i ? ",\n" : "\n") + CaseJson(file.cases[i]);
        out += "]}";
    }
    return out + "]}\n";
}

}  // namespace transcript
