// The byte reader, fed from memory through its source hook: line skipping,
// word taking and the end-of-input rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "shell.h"

namespace console::shell {
namespace {

// A source that answers each read from a script: a piece of bytes (cut to
// the reader's capacity, the rest kept for the next read), or a failure with
// its error; after the script, the end of input. It counts the reads.
struct ScriptedSource {
    struct Step {
        std::string bytes;
        IoError error = {};  // a failure when set
    };
    std::vector<Step> steps;
    std::size_t next = 0;
    int calls = 0;

    static long Read(void* context, unsigned char* buffer, std::size_t capacity, IoError* error) {
        auto& self = *static_cast<ScriptedSource*>(context);
        ++self.calls;
        if (self.next == self.steps.size()) return 0;
        Step& step = self.steps[self.next];
        if (step.error.code != 0) {
            ++self.next;
            *error = step.error;
            return -1;
        }
        const std::size_t size = std::min(step.bytes.size(), capacity);
        std::memcpy(buffer, step.bytes.data(), size);
        step.bytes.erase(0, size);
        if (step.bytes.empty()) ++self.next;
        return static_cast<long>(size);
    }
    Source AsSource() { return {&ScriptedSource::Read, this}; }
};

// A scripted source that can take bytes back, as a file can: a reader may
// read far ahead through it. It keeps the largest read it was asked for,
// how often it was asked whether a read may go ahead, and the bytes it
// took back.
struct FileSource : ScriptedSource {
    explicit FileSource(std::vector<Step> script) { steps = std::move(script); }

    std::string last;  // the bytes of the last read
    std::size_t largest = 0;
    int asked = 0;
    std::size_t given_back = 0;
    IoError give_back_error = {};

    static long Read(void* context, unsigned char* buffer, std::size_t capacity, IoError* error) {
        auto& self = *static_cast<FileSource*>(context);
        self.largest = std::max(self.largest, capacity);
        const long got = ScriptedSource::Read(static_cast<ScriptedSource*>(&self), buffer, capacity, error);
        self.last.assign(reinterpret_cast<const char*>(buffer), got > 0 ? static_cast<std::size_t>(got) : 0);
        return got;
    }
    static bool CanReadAhead(void* context) {
        ++static_cast<FileSource*>(context)->asked;
        return true;
    }
    static IoError GiveBack(void* context, std::size_t count) {
        auto& self = *static_cast<FileSource*>(context);
        if (self.give_back_error.code != 0) return self.give_back_error;
        EXPECT_LE(count, self.last.size());
        const std::string back = self.last.substr(self.last.size() - count);
        if (self.next == self.steps.size()) self.steps.push_back({});
        self.steps[self.next].bytes.insert(0, back);
        self.given_back += count;
        return {};
    }
    Source AsSource() {
        return {&FileSource::Read, this, &FileSource::CanReadAhead, &FileSource::GiveBack};
    }
};

// A reader over `content` in memory, through a buffer of `capacity` bytes
// (a small one makes every rule meet a refill).
class ReaderOver {
public:
    // `file`: the source can take bytes back, and long runs are read ahead.
    explicit ReaderOver(std::string_view content, std::size_t capacity = 4096, bool file = false)
        : source_({{std::string(content)}}),
          buffer_(capacity),
          reader_(file ? source_.AsSource() : source_.ScriptedSource::AsSource(), buffer_.data(), capacity) {}
    Reader& operator*() { return reader_; }
    Reader* operator->() { return &reader_; }

    // What is left unread, up to end of input.
    std::string Rest() {
        std::string rest;
        for (int c = reader_.Peek(); c != Reader::kEnd; c = reader_.Peek()) {
            rest += static_cast<char>(c);
            reader_.Consume();
        }
        return rest;
    }
    std::string Word(std::size_t limit) {
        char word[64];
        const Reader::Word taken = reader_.TakeWord(word, limit);
        EXPECT_EQ(taken.error.code, 0);
        return {word, taken.size};
    }

    const FileSource& source() const { return source_; }

private:
    FileSource source_;
    std::vector<unsigned char> buffer_;
    Reader reader_;
};

constexpr IoError kReadFailed{5, true};

unsigned char small_buffer[16];

TEST(Reader, SkipLineConsumesUpToTheLineEnd) {
    struct Case {
        const char* input;
        const char* rest;
    };
    const Case cases[] = {
        {"abc\ndef", "def"},
        {"abc\r\ndef", "def"},
        {"abc\rdef\nghi", "ghi"},       // a CR alone does not end a line
        {"\r\r\nx", "x"},               // CR, then CR LF
        {"abc\r", ""},                  // CR then end of input
        {"abc", ""},
        {"", ""},
        {"\nnext\n", "next\n"},
        {"ab\x1A" "cd\nef", ""},        // 0x1A is end of input ...
    };
    for (const Case& c : cases) {
        for (const std::size_t capacity : {1, 3, 4096}) {
            SCOPED_TRACE(std::string(c.input) + " through " + std::to_string(capacity) + " bytes");
            ReaderOver reader(c.input, capacity);
            reader->SkipLine();
            EXPECT_EQ(reader.Rest(), c.rest);
        }
    }
}

TEST(Reader, EndOfInputAt0x1AIsNeverConsumedAndPersists) {
    ReaderOver reader("12\x1A" "34\n");
    EXPECT_EQ(reader.Word(32), "12");
    EXPECT_EQ(reader->Peek(), Reader::kEnd);
    reader->SkipLine();
    EXPECT_EQ(reader.Word(32), "");
    EXPECT_EQ(reader->Peek(), Reader::kEnd);
}

TEST(Reader, TakeWordSkipsBlanksAndStopsAtItsLimit) {
    struct Case {
        std::string input;
        std::size_t limit;
        std::string word, rest;
    };
    const Case cases[] = {
        {"  42\n", 32, "42", "\n"},
        {"\n\n  42 x\n", 32, "42", " x\n"},
        {"4 2\n", 32, "4", " 2\n"},
        {std::string("\0\x01\t\x20" "7", 5), 32, "7", ""},  // every byte to 0x20 is a blank
        {"\xFF\x21!", 32, "\xFF\x21!", ""},
        {std::string(32, '0') + "12\n", 32, std::string(32, '0'), "12\n"},  // the rest stays unread
        {std::string(70, '1'), 64, std::string(64, '1'), "111111"},
        {"   \n\t", 32, "", ""},                                            // no word before end of input
        {"ab\x1A" "cd", 32, "ab", ""},
    };
    for (const Case& c : cases) {
        for (const std::size_t capacity : {1, 5, 4096}) {
            SCOPED_TRACE(c.input + " through " + std::to_string(capacity) + " bytes");
            ReaderOver reader(c.input, capacity);
            EXPECT_EQ(reader.Word(c.limit), c.word);
            EXPECT_EQ(reader.Rest(), c.rest);
        }
    }
}

// Every blank but 0x1A, in turn: the bytes a run of blanks is made of.
std::string MixedBlanks(std::size_t size) {
    std::string blanks;
    for (std::size_t i = 0; blanks.size() < size; ++i) {
        const auto b = static_cast<char>(i % 0x21);
        if (b != '\x1A') blanks += b;
    }
    return blanks;
}

TEST(BlankRun, StopsAtTheFirstByteAbove0x20OrAt0x1A) {
    // Every byte value at every place of the first steps and the byte loop
    // after them, in runs long enough for several 64-byte steps; the bytes
    // after the stop do not count.
    const std::string blanks = MixedBlanks(200);
    const auto* bytes = reinterpret_cast<const unsigned char*>(blanks.data());
    EXPECT_EQ(BlankRun(bytes, blanks.size()), blanks.size());
    for (std::size_t size : {0, 1, 15, 16, 63, 64, 65, 127, 128, 200}) EXPECT_EQ(BlankRun(bytes, size), size);
    for (unsigned value = 0; value < 256; ++value) {
        const bool stops = value > 0x20 || value == 0x1A;
        for (std::size_t at = 0; at < 140; ++at) {
            std::string input = blanks;
            input[at] = static_cast<char>(value);
            input[at + 1] = 'x';
            const auto* in = reinterpret_cast<const unsigned char*>(input.data());
            ASSERT_EQ(BlankRun(in, input.size()), stops ? at : at + 1) << "byte " << value << " at " << at;
        }
    }
}

TEST(Reader, TakeWordSkipsLongRunsOfBlanksAcrossRefills) {
    const std::string blanks = MixedBlanks(100000);
    struct Case {
        std::string input;
        std::string word, rest;
        bool at_end;  // nothing left right after the word
    };
    const Case cases[] = {
        {blanks + "42 x", "42", " x", false},
        {blanks, "", "", true},
        {blanks + "\x1A" + "42", "", "", true},        // 0x1A within the blanks ends input
        {blanks + std::string(1, '\0') + "-7", "-7", "", true},
    };
    for (const Case& c : cases) {
        for (const std::size_t capacity : {1, 7, 64, 1000, 65536}) {
            for (const bool file : {false, true}) {
                SCOPED_TRACE(std::to_string(c.input.size()) + " bytes through " + std::to_string(capacity) +
                             (file ? ", read ahead" : ""));
                ReaderOver reader(c.input, capacity, file);
                EXPECT_EQ(reader.Word(32), c.word);
                EXPECT_EQ(reader->Peek() == Reader::kEnd, c.at_end);
                EXPECT_EQ(reader.Rest(), c.rest);
            }
        }
    }
    // The 0x1A stays unconsumed: input has ended for good.
    ReaderOver reader(blanks + "\x1A" + "5", 1000);
    EXPECT_EQ(reader.Word(32), "");
    EXPECT_EQ(reader->Peek(), Reader::kEnd);
    EXPECT_EQ(reader.Word(32), "");
}

TEST(Reader, ALongRunInAFileIsReadFarAheadAndWhatFollowsIsKept) {
    // A run read ahead ends inside a piece larger than the reader's buffer:
    // what follows it is kept as far as the buffer holds and given back
    // beyond that, and every byte after the run is read as if nothing had
    // gone ahead. The end-of-input rules hold inside the pieces.
    const std::string blanks = MixedBlanks(100000);
    const std::string line(100000, 'x');
    std::string tail;
    for (int i = 0; tail.size() < 70000; ++i) tail += std::to_string(i) + " \r\n";
    enum Operation { kTakeWord, kSkipLine };
    struct Case {
        const char* name;
        std::string input;
        Operation operation;
        std::string word, rest;
        bool gives_back;
    };
    const Case cases[] = {
        {"a word after blanks", blanks + "42 " + tail, kTakeWord, "42", " " + tail, true},
        {"a word that ends the input", blanks + "-7", kTakeWord, "-7", "", false},
        {"blanks to the end", blanks, kTakeWord, "", "", false},
        {"0x1A after blanks", blanks + "\x1A" + tail, kTakeWord, "", "", true},
        {"a line ended by LF", line + "\n" + tail, kSkipLine, "", tail, true},
        {"a line ended by CR LF", line + "\r\n" + tail, kSkipLine, "", tail, true},
        {"a CR alone ends no line", line + "\r" + line + "\n" + "next", kSkipLine, "", "next", false},
        {"0x1A within the line", line + "\x1A" + "more\n" + tail, kSkipLine, "", "", true},
        {"a line to the end", line, kSkipLine, "", "", false},
    };
    for (const Case& c : cases) {
        for (const std::size_t capacity : {16, 4096}) {
            SCOPED_TRACE(std::string(c.name) + " through " + std::to_string(capacity) + " bytes");
            ReaderOver reader(c.input, capacity, true);
            if (c.operation == kTakeWord) {
                EXPECT_EQ(reader.Word(32), c.word);
            } else {
                EXPECT_EQ(reader->SkipLine().code, 0);
            }
            EXPECT_EQ(reader.Rest(), c.rest);
            EXPECT_EQ(reader.source().largest, kReadAhead);
            EXPECT_EQ(reader.source().given_back > 0, c.gives_back);
        }
    }
}

TEST(Reader, AShortAnswerNeverAsksToReadAhead) {
    // Short answers, and runs shorter than the long-run mark, stay in the
    // reader's buffer: the stack is never asked for a piece.
    ReaderOver reader("0.3\n" + MixedBlanks(16000) + "0.4 x\n" + std::string(16000, 'y') + "\n5", 4096, true);
    EXPECT_EQ(reader.Word(32), "0.3");
    EXPECT_EQ(reader->SkipLine().code, 0);
    EXPECT_EQ(reader.Word(32), "0.4");
    EXPECT_EQ(reader->SkipLine().code, 0);
    EXPECT_EQ(reader->SkipLine().code, 0);
    EXPECT_EQ(reader.Word(32), "5");
    EXPECT_EQ(reader.source().asked, 0);
    EXPECT_EQ(reader.source().largest, 4096u);
}

TEST(Reader, FailuresWhileReadingAheadAreTheOperationsOwn) {
    const std::string blanks = MixedBlanks(100000);
    char word[8];
    // A failed read far ahead ends the operation in hand with its error; the
    // next operation reads on.
    FileSource failing({{blanks}, {"", kReadFailed}, {"7\n"}});
    Reader reader(failing.AsSource(), small_buffer, sizeof small_buffer);
    const Reader::Word failed = reader.TakeWord(word, 8);
    EXPECT_EQ(failed.size, 0u);
    EXPECT_EQ(failed.error, kReadFailed);
    const Reader::Word next = reader.TakeWord(word, 8);
    EXPECT_EQ(std::string(word, next.size), "7");
    EXPECT_EQ(next.error.code, 0);
    // Bytes that could not be given back are lost: the operation that read
    // them says so, with the word it took.
    FileSource stuck({{blanks + "42 " + std::string(1000, 'z')}});
    stuck.give_back_error = kReadFailed;
    Reader over_stuck(stuck.AsSource(), small_buffer, sizeof small_buffer);
    const Reader::Word taken = over_stuck.TakeWord(word, 8);
    EXPECT_EQ(std::string(word, taken.size), "42");
    EXPECT_EQ(taken.error, kReadFailed);
}

TEST(Reader, AFullWordDoesNotAskForTheNextByte) {
    // A word that fills its limit must not read further: on a pipe that
    // stays open the next read would wait for the user.
    ScriptedSource source{{{"1234"}, {"5"}}};
    Reader reader(source.AsSource(), small_buffer, sizeof small_buffer);
    char word[4];
    EXPECT_EQ(reader.TakeWord(word, 4).size, 4u);
    EXPECT_EQ(source.calls, 1);
}

TEST(Reader, AFailedReadIsReportedAndEndsOnlyTheOperationInHand) {
    ScriptedSource source{{{"", kReadFailed}, {"", kReadFailed}, {"7\n"}}};
    Reader reader(source.AsSource(), small_buffer, sizeof small_buffer);
    char word[8];
    const Reader::Word failed = reader.TakeWord(word, 8);
    EXPECT_EQ(failed.size, 0u);
    EXPECT_EQ(failed.error, kReadFailed);
    EXPECT_EQ(reader.Peek(), Reader::kEnd);  // still the operation in hand: no new read
    EXPECT_EQ(source.calls, 1);
    EXPECT_EQ(reader.SkipLine(), kReadFailed);  // the next operation reads again, and fails again
    EXPECT_EQ(source.calls, 2);
    const Reader::Word next = reader.TakeWord(word, 8);  // and then reads on
    EXPECT_EQ(std::string(word, next.size), "7");
    EXPECT_EQ(next.error.code, 0);
}

TEST(Reader, AReadThatDeliversNothingIsEndOfInputForGood) {
    ScriptedSource source{{}};
    Reader reader(source.AsSource(), small_buffer, sizeof small_buffer);
    EXPECT_EQ(reader.Peek(), Reader::kEnd);
    EXPECT_EQ(reader.SkipLine().code, 0);
    char word[8];
    EXPECT_EQ(reader.TakeWord(word, 8).size, 0u);
    EXPECT_EQ(reader.Peek(), Reader::kEnd);
    EXPECT_EQ(source.calls, 1);  // never asked again
}

TEST(Reader, PiecesOfAnyShapeMakeTheSameWords) {
    // Input that arrives in pieces, as from a pipe fed by hand.
    ScriptedSource source{{{"0."}, {"3 "}, {"x\r"}, {"\n-1"}, {"e2\n"}}};
    Reader reader(source.AsSource(), small_buffer, sizeof small_buffer);
    char word[8];
    EXPECT_EQ(std::string(word, reader.TakeWord(word, 8).size), "0.3");
    EXPECT_EQ(reader.SkipLine().code, 0);
    const Reader::Word second = reader.TakeWord(word, 8);
    EXPECT_EQ(std::string(word, second.size), "-1e2");
    EXPECT_EQ(second.error.code, 0);
}

}  // namespace
}  // namespace console::shell
