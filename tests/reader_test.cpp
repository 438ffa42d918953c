// The byte reader over a real file descriptor: line skipping, word taking
// and the end-of-input rules.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "shell.h"

namespace console::shell {
namespace {

// A reader over a memory file holding `content`, through a buffer of
// `capacity` bytes (a small one makes every rule meet a refill).
class ReaderOver {
public:
    explicit ReaderOver(std::string_view content, std::size_t capacity = 4096)
        : fd_(memfd_create("input", 0)), buffer_(capacity), reader_(fd_, buffer_.data(), capacity) {
        EXPECT_EQ(write(fd_, content.data(), content.size()), static_cast<ssize_t>(content.size()));
        lseek(fd_, 0, SEEK_SET);
    }
    ~ReaderOver() { close(fd_); }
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
        return {word, reader_.TakeWord(word, limit)};
    }

private:
    int fd_;
    std::vector<unsigned char> buffer_;
    Reader reader_;
};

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
    EXPECT_TRUE(reader->AtEnd());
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

TEST(Reader, AFullWordDoesNotWaitForTheNextByte) {
    // A word that fills its limit must not read further: on a pipe that
    // stays open the next read would block.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "1234", 4), 4);
    Reader reader(fds[0], small_buffer, sizeof small_buffer);
    char word[4];
    EXPECT_EQ(reader.TakeWord(word, 4), 4u);
    close(fds[0]);
    close(fds[1]);
}

TEST(Reader, AFailedReadIsReportedAndEndsOnlyTheOperationInHand) {
    Reader reader(-1, small_buffer, sizeof small_buffer);  // not a descriptor: reads fail with EBADF
    char word[8];
    EXPECT_EQ(reader.TakeWord(word, 8), 0u);
    EXPECT_EQ(reader.TakeError(), EBADF);
    EXPECT_EQ(reader.TakeError(), 0);  // taken once
    EXPECT_FALSE(reader.AtEnd());
    reader.SkipLine();  // the failure still counts within the same operation
    EXPECT_EQ(reader.TakeError(), 0);
    reader.BeginOperation();
    reader.SkipLine();  // the next operation reads again, and fails again
    EXPECT_EQ(reader.TakeError(), EBADF);
}

TEST(Reader, AReadThatDeliversNothingIsEndOfInputWithoutError) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[1]);
    Reader reader(fds[0], small_buffer, sizeof small_buffer);
    EXPECT_EQ(reader.Peek(), Reader::kEnd);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.TakeError(), 0);
    close(fds[0]);
}

TEST(Reader, ANonBlockingDescriptorWithNoDataYetIsWaitedFor) {
    // Another process sharing the descriptor may have made it non-blocking;
    // "no data yet" is neither an error nor the end of input.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    std::thread feeder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(write(fds[1], "0.3 ", 4), 4);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(write(fds[1], "x\n", 2), 2);
        close(fds[1]);
    });
    Reader reader(fds[0], small_buffer, sizeof small_buffer);
    char word[8];
    EXPECT_EQ(std::string(word, reader.TakeWord(word, 8)), "0.3");
    reader.SkipLine();
    EXPECT_EQ(reader.TakeError(), 0);
    EXPECT_FALSE(reader.AtEnd());
    EXPECT_EQ(reader.Peek(), Reader::kEnd);  // the writer closed: now the end
    feeder.join();
    close(fds[0]);
}

// A source that answers each read from a script: a piece of bytes, or a
// failure with its error number; after the script, the end of input.
struct ScriptedSource {
    struct Step {
        const char* bytes;  // null: fail with `error`
        int error;
    };
    std::vector<Step> steps;
    std::size_t next = 0;
    int calls = 0;

    static long Read(void* context, unsigned char* buffer, std::size_t capacity) {
        auto& self = *static_cast<ScriptedSource*>(context);
        ++self.calls;
        if (self.next == self.steps.size()) return 0;
        const Step step = self.steps[self.next++];
        if (step.bytes == nullptr) {
            errno = step.error;
            return -1;
        }
        const std::size_t size = std::min(std::strlen(step.bytes), capacity);
        std::memcpy(buffer, step.bytes, size);
        return static_cast<long>(size);
    }
};

TEST(Reader, ASourceThatIsInterruptedOrNotReadyYetIsAskedAgain) {
    // A source has no descriptor to wait on: "interrupted" and "no data
    // yet" are neither errors nor the end of input, and the reader asks the
    // source again. A real failure is reported as for a descriptor.
    ScriptedSource source{{{nullptr, EINTR}, {nullptr, EAGAIN}, {"0.3 ", 0}, {nullptr, EWOULDBLOCK},
                           {nullptr, EINTR}, {"x\n", 0}, {nullptr, EIO}}};
    Reader reader(Reader::Source{&ScriptedSource::Read, &source}, small_buffer, sizeof small_buffer);
    char word[8];
    EXPECT_EQ(std::string(word, reader.TakeWord(word, 8)), "0.3");
    EXPECT_EQ(source.calls, 3);
    reader.SkipLine();
    EXPECT_EQ(reader.TakeError(), 0);
    EXPECT_EQ(source.calls, 6);
    EXPECT_EQ(reader.Peek(), Reader::kEnd);
    EXPECT_EQ(reader.TakeError(), EIO);
    EXPECT_FALSE(reader.AtEnd());
    reader.BeginOperation();
    EXPECT_EQ(reader.Peek(), Reader::kEnd);  // the script is over: now the end
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.TakeError(), 0);
}

}  // namespace
}  // namespace console::shell
