// The pending-output buffer, writing into memory through its sink hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell.h"

namespace console::shell {
namespace {

// A sink that keeps every write it is given, and fails the writes whose
// numbers (0 for the first) are listed, taking none of their bytes.
struct RecordingSink {
    std::vector<std::string> writes;  // the bytes of each write that succeeded
    std::vector<int> failing;
    int calls = 0;

    static IoError Write(void* context, const char* bytes, std::size_t size) {
        auto& self = *static_cast<RecordingSink*>(context);
        const int call = self.calls++;
        for (const int f : self.failing)
            if (f == call) return IoError{100 + call, true};
        self.writes.emplace_back(bytes, size);
        return {};
    }
    Sink AsSink() { return {&RecordingSink::Write, this}; }
    std::string All() const {
        std::string all;
        for (const std::string& w : writes) all += w;
        return all;
    }
};

std::string Bytes(std::size_t n, char first = 'a') {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(first + i % 26);
    return s;
}

TEST(Writer, WritesOutEachTimeTheBufferFills) {
    struct Case {
        std::vector<std::size_t> appends;  // sizes of successive appends
        std::vector<std::size_t> writes;   // sizes of the writes they cause, then of the flush
    };
    const Case cases[] = {
        {{5}, {5}},                  // nothing written until the flush
        {{127}, {127}},
        {{128}, {128}},              // exactly full: written at once, the flush writes nothing
        {{129}, {128, 1}},
        {{100, 28}, {128}},
        {{100, 29}, {128, 1}},
        {{100, 300}, {128, 128, 128, 16}},
        {{0}, {}},
        {{1000}, {128, 128, 128, 128, 128, 128, 128, 104}},
    };
    for (const Case& c : cases) {
        RecordingSink sink;
        Writer writer(sink.AsSink());
        std::string expected;
        for (const std::size_t n : c.appends) {
            const std::string bytes = Bytes(n, static_cast<char>('a' + expected.size() % 26));
            expected += bytes;
            EXPECT_EQ(writer.Append(bytes).code, 0);
        }
        EXPECT_EQ(writer.Flush().code, 0);
        std::vector<std::size_t> sizes;
        for (const std::string& w : sink.writes) sizes.push_back(w.size());
        EXPECT_EQ(sizes, c.writes) << "appends of " << testing::PrintToString(c.appends);
        EXPECT_EQ(sink.All(), expected);
    }
}

TEST(Writer, TheFirstErrorIsKeptAndFailedBytesAreNotTriedAgain) {
    RecordingSink sink;
    sink.failing = {1, 2};
    Writer writer(sink.AsSink());
    // Four buffers' worth: the 2nd and 3rd writes fail, the 1st and 4th go out.
    EXPECT_EQ(writer.Append(Bytes(4 * 128)), (IoError{101, true}));
    EXPECT_EQ(sink.calls, 4);
    ASSERT_EQ(sink.writes.size(), 2u);
    EXPECT_EQ(sink.writes[0], Bytes(128));
    EXPECT_EQ(sink.writes[1], Bytes(4 * 128).substr(3 * 128));
    // The failed bytes were dropped: a flush has nothing left to write.
    EXPECT_EQ(writer.Flush().code, 0);
    EXPECT_EQ(sink.calls, 4);
}

TEST(Writer, AFailedFlushDropsItsBytes) {
    RecordingSink sink;
    sink.failing = {0};
    Writer writer(sink.AsSink());
    EXPECT_EQ(writer.Append("prompt=").code, 0);
    EXPECT_EQ(writer.Flush(), (IoError{100, true}));
    EXPECT_EQ(writer.Flush().code, 0);  // nothing pending any more
    EXPECT_EQ(writer.Append("x").code, 0);
    EXPECT_EQ(writer.Flush().code, 0);
    EXPECT_EQ(sink.All(), "x");
}

}  // namespace
}  // namespace console::shell
