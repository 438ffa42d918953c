/*
 * Parses the line-based transcript files into cases and named texts. LoadTranscripts picks and
 * sorts the files, and ParseTranscripts reads the shared texts and then a program's own lines with
 * the same line reader. Resolve expands each value as its line is read; the lines of a case are
 * gathered until the case ends, and only then does SplitDialogue take a dialogue apart. Values
 * stay in UTF-8 during parsing, and output and texts are converted to code page 866 at the end.
 * Mistakes in the data are thrown as runtime errors that name the place.
 */
#include "transcript_table.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "cp866_texts.h"

namespace transcript {
namespace {

// Being noreturn, it lets callers use a checked value straight after the check.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw std::runtime_error(where + ": " + what);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A value with its escapes and {text} references resolved. Answers in
// [ ] are kept as the marks \x01 (open) and \x02 (close), which no value
// holds as such: the caller splits on them.
std::string Resolve(std::string_view value, const std::map<std::string, std::string, std::less<>>& texts,
                    const std::string& where) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '[') {
            out += '\x01';
        } else if (c == ']') {
            out += '\x02';
        } else if (c == '{') {
            // The first } closes the reference, so references do not nest.
            const std::size_t end = value.find('}', i);
            if (end == std::string_view::npos) Fail(where, "a { without its }");
            const auto text = texts.find(value.substr(i + 1, end - i - 1));
            if (text == texts.end()) Fail(where, "no text named '" + std::string(value.substr(i + 1, end - i - 1)) + "'");
            // The text goes in as it is, without a second scan: its own escapes were resolved when
            // it was defined. A text must therefore be defined above its first use.
            out += text->second;
            i = end;
        } else if (c == '\\') {
            if (++i == value.size()) Fail(where, "a \\ at the end of the line");
            switch (value[i]) {
                case 'r': out += '\r'; break;
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 's': out += ' '; break;
                case '\\': case '[': case ']': case '{': case '}': out += value[i]; break;
                case 'x': {
                    // The bound covers both digits, and the low one is read only once the high one
                    // is valid. \x8E gives 8 * 16 + 14 = 142.
                    const int high = i + 2 < value.size() ? HexDigit(value[i + 1]) : -1;
                    const int low = high >= 0 ? HexDigit(value[i + 2]) : -1;
                    if (low < 0) Fail(where, "\\x without two hexadecimal digits");
                    // Written out, these bytes could not be told from the marks for [ and ].
                    if (high == 0 && (low == 1 || low == 2)) Fail(where, "\\x01 and \\x02 are reserved");
                    out += static_cast<char>(high * 16 + low);
                    // Stops on the second digit; the loop's own ++i moves past it.
                    i += 2;
                    break;
                }
                default: Fail(where, std::string("an unknown escape \\") + value[i]);
            }
        } else {
            out += c;
        }
    }
    return out;
}

// Splits a resolved dialogue into the output before each answer, the
// answers, and the output after the last.
void SplitDialogue(const std::string& dialogue, Transcript& t, const std::string& enter, const std::string& where) {
    // output holds what was written since the last answer, while shown gathers the whole screen,
    // answers included. With Enter as \n, A[1]B[2]C gives before A, B, C, answers 1, 2, input
    // "1\n2\n" and screen "A1\nB2\nC".
    std::string output, shown;
    std::size_t at = 0;
    while (at < dialogue.size()) {
        const std::size_t open = dialogue.find('\x01', at);
        const std::string text = dialogue.substr(at, open == std::string::npos ? std::string::npos : open - at);
        if (text.find('\x02') != std::string::npos) Fail(where, "a ] without its [");
        output += text;
        shown += text;
        if (open == std::string::npos) break;
        const std::size_t close = dialogue.find('\x02', open);
        if (close == std::string::npos) Fail(where, "a [ without its ]");
        const std::string answer = dialogue.substr(open + 1, close - open - 1);
        if (answer.find('\x01') != std::string::npos) Fail(where, "a [ inside an answer");
        t.before.push_back(output);
        t.answers.push_back(answer);
        output.clear();
        // The input gets the Enter in force for the case, but the screen shows a plain newline
        // whatever that is.
        t.input += answer + enter;
        shown += answer + "\n";
        at = close + 1;
    }
    // Pushed even when empty, so before has one entry more than answers.
    t.before.push_back(output);  // what comes after the last answer
    t.screen = shown;
}

std::string ReadFile(const std::filesystem::path& path) {
    // Binary mode keeps a CR in the data, so that the parser can report it.
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

// GoogleTest prints a case through this function, so a failing test names the file and line
// instead of dumping the fields.
void PrintTo(const Transcript& t, std::ostream* os) { *os << t.location; }

TranscriptFile ParseTranscripts(std::string_view program, std::string_view text, std::string_view shared) {
    // The transparent comparison lets Resolve look up a string_view without building a string.
    std::map<std::string, std::string, std::less<>> texts;
    std::vector<Transcript> cases;
    std::string enter = "\n";
    // The case being read: its dialogue and its output, joined over lines.
    std::string dialogue, output;
    bool has_dialogue = false, has_input = false, has_output = false;
    bool open = false;  // a case is being read
    std::string case_where;

    // Completes the case being read, with the Enter in force for it.
    const auto finish = [&]() {
        // With no case open this does nothing, so callers need not check first.
        if (!open) return;
        open = false;
        Transcript& t = cases.back();
        // Equal flags mean that both forms were given, or neither.
        if (has_dialogue == (has_input || has_output))
            Fail(case_where, "a case needs a dialogue, or an input and an output");
        if (has_input != has_output) Fail(case_where, "an input needs an output, and an output an input");
        if (has_dialogue) {
            t.typed = true;
            SplitDialogue(dialogue, t, enter, case_where);
            // Only the program's own output is joined; the typed answers are left out.
            for (const std::string& part : t.before) t.out += part;
        } else {
            t.out = output;
            t.before.clear();
        }
        try {
            t.out = Cp866(t.out);
        } catch (const std::invalid_argument&) {
            Fail(case_where, "output that code page 866 cannot hold");
        }
        dialogue.clear();
        output.clear();
        has_dialogue = has_input = has_output = false;
    };

    int number = 0;
    const auto read_lines = [&](std::string_view source, const std::string& file, bool only_texts) {
        number = 0;
        std::size_t at = 0;
        while (at < source.size()) {
            // A last line without a newline runs to the end of the source.
            std::size_t end = source.find('\n', at);
            if (end == std::string_view::npos) end = source.size();
            std::string_view line = source.substr(at, end - at);
            at = end + 1;
            ++number;
            const std::string where = file + ":" + std::to_string(number);
            // Checked before comments are skipped, so a file with CRLF line ends fails at its
            // first line.
            if (!line.empty() && line.back() == '\r') Fail(where, "a CR at the end of the line (write \\r)");
            if (line.empty() || line.front() == '#') continue;
            if (line.back() == ' ' || line.back() == '\t') Fail(where, "a blank at the end of the line (write \\s)");
            const std::size_t blank = line.find(' ');
            // Only the first blank separates; further ones belong to the value.
            const std::string_view keyword = line.substr(0, blank);
            const std::string_view value = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
            if (keyword == "text") {
                const std::size_t name_end = value.find(' ');
                if (name_end == std::string_view::npos || name_end == 0) Fail(where, "text NAME VALUE");
                // A later definition replaces an earlier one, so a program can override a shared
                // text; lines already resolved keep the old value. The right side is evaluated
                // first, so a new text cannot refer to itself.
                texts[std::string(value.substr(0, name_end))] = Resolve(value.substr(name_end + 1), texts, where);
                continue;
            }
            if (only_texts) Fail(where, "only texts belong here");
            if (keyword == "enter") {
                // The open case is completed before the change, so it keeps the old Enter. The new
                // one holds for the cases below until the next such line.
                finish();
                enter = Resolve(value, texts, where);
                continue;
            }
            if (keyword == "case") {
                finish();
                if (value.empty()) Fail(where, "a case without a name");
                // Cases are looked up by name, and a second one with the same name could never be
                // found.
                for (const Transcript& t : cases)
                    if (t.name == value) Fail(where, "a second case named '" + std::string(value) + "'");
                Transcript t;
                t.program = std::string(program);
                t.name = std::string(value);
                t.location = where;
                cases.push_back(std::move(t));
                case_where = where;
                open = true;
                continue;
            }
            if (!open) Fail(where, "'" + std::string(keyword) + "' outside a case");
            Transcript& t = cases.back();
            if (keyword == "dialogue") {
                // Lines are joined with nothing between them: a line break must be written as \n,
                // and an answer may open on one line and close on a later one.
                dialogue += Resolve(value, texts, where);
                has_dialogue = true;
            } else if (keyword == "input" || keyword == "output") {
                const std::string bytes = Resolve(value, texts, where);
                if (bytes.find_first_of("\x01\x02") != std::string::npos) Fail(where, "[ ] belong in a dialogue");
                (keyword == "input" ? t.input : output) += bytes;
                (keyword == "input" ? has_input : has_output) = true;
            } else if (keyword == "stop") {
                const std::string report = Resolve(value, texts, where);
                // The first blank ends the kind and the message keeps the rest: "K a b" gives "K"
                // and "a b".
                const std::size_t kind_end = report.find(' ');
                if (kind_end == std::string::npos) Fail(where, "stop KIND MESSAGE");
                t.stop_kind = report.substr(0, kind_end);
                t.stop_message = report.substr(kind_end + 1);
            } else {
                Fail(where, "an unknown keyword '" + std::string(keyword) + "'");
            }
        }
    };
    // Shared texts come first, so that the program's lines can refer to them.
    read_lines(shared, "_texts.txt", true);
    read_lines(text, std::string(program) + ".txt", false);
    // No further line follows the last case to complete it.
    finish();
    TranscriptFile file{std::string(program), {}, std::move(cases)};
    // Converted only now, because references insert these texts into values that are still UTF-8.
    for (const auto& [name, value] : texts) {
        try {
            file.texts[name] = Cp866(value);
        } catch (const std::invalid_argument&) {
            Fail(std::string(program) + ".txt", "the text '" + name + "' cannot be held in code page 866");
        }
    }
    return file;
}

std::vector<TranscriptFile> LoadTranscripts(const std::string& dir) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const fs::path& path = entry.path();
        // A leading underscore keeps _texts.txt from being read as a program's cases.
        if (path.extension() == ".txt" && path.filename().string().front() != '_') files.push_back(path);
    }
    // Directory order is unspecified; sorting gives the cases the same order on each run.
    std::sort(files.begin(), files.end());
    const fs::path shared_file = fs::path(dir) / "_texts.txt";
    // The shared file is optional, and a missing one counts as empty.
    const std::string shared = fs::exists(shared_file) ? ReadFile(shared_file) : std::string();
    std::vector<TranscriptFile> all;
    // The file's stem is the program's name. The shared texts are parsed anew for each file, so
    // one program's overrides do not reach another.
    for (const fs::path& path : files) all.push_back(ParseTranscripts(path.stem().string(), ReadFile(path), shared));
    // A directory without transcripts is an error, as tests looping over an empty table would pass
    // without checking anything.
    if (all.empty()) throw std::runtime_error("no transcripts in " + dir);
    return all;
}

}  // namespace transcript
