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

// A reader over `content` in memory, through a buffer of `capacity` bytes
// (a small one makes every rule meet a refill).
class ReaderOver {
public:
    explicit ReaderOver(std::string_view content, std::size_t capacity = 4096)
        : source_{{{std::string(content)}}}, buffer_(capacity), reader_(source_.AsSource(), buffer_.data(), capacity) {}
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

private:
    ScriptedSource source_;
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
            SCOPED_TRACE(std::to_string(c.input.size()) + " bytes through " + std::to_string(capacity));
            ReaderOver reader(c.input, capacity);
            EXPECT_EQ(reader.Word(32), c.word);
            EXPECT_EQ(reader->Peek() == Reader::kEnd, c.at_end);
            EXPECT_EQ(reader.Rest(), c.rest);
        }
    }
    // The 0x1A stays unconsumed: input has ended for good.
    ReaderOver reader(blanks + "\x1A" + "5", 1000);
    EXPECT_EQ(reader.Word(32), "");
    EXPECT_EQ(reader->Peek(), Reader::kEnd);
    EXPECT_EQ(reader.Word(32), "");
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
