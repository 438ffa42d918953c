// The standard streams' POSIX side: descriptors as a reader's source and a
// writer's device, and the system's error numbers as the report's codes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "posix_shell.h"
#include "shell.h"

namespace console::shell::posix {
namespace {

TEST(IoErrorForErrno, MapsOntoTheTableWhereTheyMeanTheSame) {
    struct Case {
        int error;
        IoError expected;
    };
    const Case cases[] = {
        {ENOENT, {2, false}}, {ENAMETOOLONG, {3, false}}, {EMFILE, {4, false}}, {ENFILE, {4, false}},
        {EACCES, {5, false}}, {EPERM, {5, false}}, {ENOSPC, {101, false}}, {EDQUOT, {101, false}},
        {EPIPE, {EPIPE, true}}, {EBADF, {EBADF, true}},
        {EIO, {EIO, true}},  // 5 by number, but not an access failure
        {EFBIG, {EFBIG, true}},
    };
    for (const Case& c : cases) EXPECT_EQ(IoErrorForErrno(c.error), c.expected) << c.error;
}

unsigned char buffer[16];

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        for (const int fd : fds)
            if (fd >= 0) close(fd);
    }
    void Close(int end) {
        close(fds[end]);
        fds[end] = -1;
    }
};

TEST(ReadDescriptor, AClosedWriterIsEndOfInputAndABadDescriptorAFailure) {
    Pipe p;
    p.Close(1);
    Reader reader({ReadDescriptor, &p.fds[0]}, buffer, sizeof buffer);
    EXPECT_EQ(reader.SkipLine().code, 0);
    EXPECT_EQ(reader.Peek(), Reader::kEnd);

    int bad = -1;
    Reader failing({ReadDescriptor, &bad}, buffer, sizeof buffer);
    EXPECT_EQ(failing.SkipLine(), (IoError{EBADF, true}));
}

TEST(CanReadAhead, AFileCanTakeBytesBackAPipeCannot) {
    // A long run in a file is read far ahead, and what follows it is given
    // back by stepping the offset: the words after it come out whole. A pipe
    // is never read ahead.
    char path[] = "/tmp/console_read_ahead_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    unlink(path);
    std::string content(200000, ' ');
    content += "42 ";
    for (int i = 0; content.size() < 300000; ++i) content += std::to_string(i) + "\n";
    ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    EXPECT_TRUE(CanReadAhead(const_cast<int*>(&fd)));
    Reader reader({ReadDescriptor, const_cast<int*>(&fd), CanReadAhead, GiveBack}, buffer, sizeof buffer);
    char word[8];
    EXPECT_EQ(std::string(word, reader.TakeWord(word, 8).size), "42");
    for (const std::string expected : {"0", "1", "2"}) {
        const Reader::Word next = reader.TakeWord(word, 8);
        EXPECT_EQ(std::string(word, next.size), expected);
        EXPECT_EQ(next.error.code, 0);
    }
    // The offset stands just after what the reader holds: the next bytes
    // the file gives are the ones that follow the reader's buffer.
    const off_t offset = lseek(fd, 0, SEEK_CUR);
    EXPECT_GT(offset, 200000);
    EXPECT_LE(offset, 200000 + 3 + static_cast<off_t>(sizeof buffer) + 6);
    close(fd);

    Pipe p;
    EXPECT_FALSE(CanReadAhead(&p.fds[0]));
}

TEST(ReadDescriptor, ANonBlockingDescriptorWithNoDataYetIsWaitedFor) {
    // Another process sharing the descriptor may have made it non-blocking;
    // "no data yet" is neither an error nor the end of input.
    Pipe p;
    ASSERT_EQ(fcntl(p.fds[0], F_SETFL, O_NONBLOCK), 0);
    std::thread feeder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(write(p.fds[1], "0.3 ", 4), 4);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(write(p.fds[1], "x\n", 2), 2);
        p.Close(1);
    });
    Reader reader({ReadDescriptor, &p.fds[0]}, buffer, sizeof buffer);
    char word[8];
    EXPECT_EQ(std::string(word, reader.TakeWord(word, 8).size), "0.3");
    EXPECT_EQ(reader.SkipLine().code, 0);
    EXPECT_EQ(reader.Peek(), Reader::kEnd);  // the writer closed: now the end
    feeder.join();
}

TEST(WriteToDevice, FailuresComeBackAsTheReportsCodes) {
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGPIPE, &ignore, &old), 0);
    Pipe p;
    p.Close(0);
    EXPECT_EQ(WriteToDevice({DescriptorOutput(&p.fds[1]), nullptr}, "x", 1), (IoError{EPIPE, true}));
    sigaction(SIGPIPE, &old, nullptr);
}

#if CONSOLE_HAS_DEV_FULL
// /dev/full fails every write with ENOSPC, as a full disk does.
TEST(WriteToDevice, AFullDiskComesBackAsItsCode) {
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    EXPECT_EQ(WriteToDevice({DescriptorOutput(&full), nullptr}, "x", 1), (IoError{101, false}));
    close(full);
}
#endif

TEST(WriteDescriptor, APartialWriteToANonBlockingPipeGoesOnWhenThereIsRoom) {
    // A pipe someone made non-blocking takes what fits and then says EAGAIN:
    // the sink waits for room and writes the rest.
    Pipe p;
    ASSERT_EQ(fcntl(p.fds[1], F_SETFL, O_NONBLOCK), 0);
    const std::string text(3 * 65536 + 17, 'x');
    std::string received;
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        char chunk[4096];
        for (ssize_t n; received.size() < text.size() && (n = read(p.fds[0], chunk, sizeof chunk)) > 0;)
            received.append(chunk, static_cast<std::size_t>(n));
    });
    EXPECT_EQ(WriteToDevice({DescriptorOutput(&p.fds[1]), nullptr}, text.data(), text.size()).code, 0);
    reader.join();
    EXPECT_EQ(received, text);
}

}  // namespace
}  // namespace console::shell::posix
