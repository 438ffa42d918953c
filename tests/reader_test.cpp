// The byte reader over a real file descriptor: line skipping, word taking
// and the end-of-input rules.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "internal.h"

namespace console::detail {
namespace {

std::vector<int> errors;
void RecordError(int e) { errors.push_back(e); }

// A reader over a memory file holding `content`.
class ReaderOver {
public:
    explicit ReaderOver(std::string_view content) : fd_(memfd_create("input", 0)), reader_(fd_, RecordError) {
        errors.clear();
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
    Reader reader_;
};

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
        SCOPED_TRACE(c.input);
        ReaderOver reader(c.input);
        reader->SkipLine();
        EXPECT_EQ(reader.Rest(), c.rest);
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
        SCOPED_TRACE(c.input);
        ReaderOver reader(c.input);
        EXPECT_EQ(reader.Word(c.limit), c.word);
        EXPECT_EQ(reader.Rest(), c.rest);
    }
}

TEST(Reader, AFullWordDoesNotWaitForTheNextByte) {
    // A word that fills its limit must not read further: on a pipe that
    // stays open the next read would block.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "1234", 4), 4);
    Reader reader(fds[0], RecordError);
    char word[4];
    EXPECT_EQ(reader.TakeWord(word, 4), 4u);
    close(fds[0]);
    close(fds[1]);
}

TEST(Reader, AFailedReadIsReportedAndEndsOnlyTheOperationInHand) {
    errors.clear();
    Reader reader(-1, RecordError);  // not a descriptor: the read fails with EBADF
    char word[8];
    EXPECT_EQ(reader.TakeWord(word, 8), 0u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], EBADF);
    EXPECT_FALSE(reader.AtEnd());
    reader.BeginOperation();
    reader.SkipLine();  // the next operation reads again, and fails again
    EXPECT_EQ(errors.size(), 2u);
}

TEST(Reader, AReadThatDeliversNothingIsEndOfInputWithoutError) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[1]);
    errors.clear();
    Reader reader(fds[0], RecordError);
    EXPECT_EQ(reader.Peek(), Reader::kEnd);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_TRUE(errors.empty());
    close(fds[0]);
}

}  // namespace
}  // namespace console::detail
