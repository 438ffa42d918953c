// typeshow's stores of x, y and z (stores/) against their table,
// tests/stores/stores.txt, which the page's test of its module reads too.
// The table is compiled in (stores_table.h, made by the build): a
// WebAssembly test has no files to open.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "stores.h"
#include "stores_table.h"

namespace stores {
namespace {

struct Row {
    int line;
    Type type;
    std::string answer;
    enum { Bytes, Invalid, Fault } expect;
    std::vector<unsigned char> bytes;  // Bytes
    std::string kind;                  // Fault: EOverflow, EInvalidOp
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One line of the table, or a failure naming it.
testing::AssertionResult ParseRow(int number, std::string_view text, Row& row) {
    auto bad = [&](const char* why) {
        return testing::AssertionFailure() << "stores.txt line " << number << ": " << why << ": " << text;
    };
    row = Row{};
    row.line = number;
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos) return bad("no answer");
    const std::string_view type = text.substr(0, space);
    if (type == "real") row.type = Type::Real;
    else if (type == "extended") row.type = Type::Extended;
    else if (type == "comp") row.type = Type::Comp;
    else return bad("no such type");
    std::string_view rest = text.substr(space + 1);
    if (rest.empty() || rest[0] != '\'') return bad("the answer is not quoted");
    const std::size_t close = rest.find('\'', 1);
    if (close == std::string_view::npos || close + 1 >= rest.size() || rest[close + 1] != ' ')
        return bad("the answer's quote is not closed");
    row.answer = std::string(rest.substr(1, close - 1));
    rest.remove_prefix(close + 2);
    if (rest == "invalid") {
        row.expect = Row::Invalid;
    } else if (rest.starts_with("fault ")) {
        row.expect = Row::Fault;
        row.kind = std::string(rest.substr(6));
        if (row.kind != "EOverflow" && row.kind != "EInvalidOp") return bad("no such fault");
    } else {
        row.expect = Row::Bytes;
        for (std::size_t i = 0; i < rest.size(); i += 3) {
            const int high = HexDigit(rest[i]);
            const int low = i + 1 < rest.size() ? HexDigit(rest[i + 1]) : -1;
            if (high < 0 || low < 0 || (i + 2 < rest.size() && rest[i + 2] != ' ')) return bad("not hex pairs");
            row.bytes.push_back(static_cast<unsigned char>(high * 16 + low));
        }
        if (row.bytes.size() != SizeOf(row.type)) return bad("not the type's count of bytes");
    }
    return testing::AssertionSuccess();
}

std::vector<Row> TableRows() {
    std::vector<Row> rows;
    std::string_view table = kStoresTable;
    int number = 0;
    while (!table.empty()) {
        ++number;
        const std::size_t end = table.find('\n');
        const std::string_view text = table.substr(0, end);
        table.remove_prefix(end == std::string_view::npos ? table.size() : end + 1);
        if (text.empty() || text[0] == '#') continue;
        Row row;
        EXPECT_TRUE(ParseRow(number, text, row));
        rows.push_back(row);
    }
    return rows;
}

std::string Hex(const unsigned char* bytes, std::size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        if (i != 0) out += ' ';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// A line delivered `piece` bytes a read, as the module's reads deliver it.
struct Pieces {
    std::string_view rest;
    std::size_t piece;
};

long ReadPieces(void* context, unsigned char* buffer, std::size_t capacity, console::IoError*) {
    auto* line = static_cast<Pieces*>(context);
    std::size_t size = line->piece < capacity ? line->piece : capacity;
    if (size > line->rest.size()) size = line->rest.size();
    std::memcpy(buffer, line->rest.data(), size);
    line->rest.remove_prefix(size);
    return static_cast<long>(size);
}

TEST(Stores, TheTableAsTheProgramStores) {
    console::InitArithmetic();
    int checked = 0;
    for (const Row& row : TableRows()) {
        if (row.expect == Row::Fault) continue;
        SCOPED_TRACE(testing::Message() << "stores.txt line " << row.line << ": '" << row.answer << "'");
        const Stored stored = Store(row.type, row.answer);
        EXPECT_EQ(stored.valid, row.expect == Row::Bytes);
        if (row.expect == Row::Bytes) {
            EXPECT_EQ(Hex(stored.bytes, SizeOf(row.type)), Hex(row.bytes.data(), row.bytes.size()));
        }
        // The same line read in pieces, over the reader's refills, as the
        // page's module reads it: the same store.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}}) {
            Pieces pieces{row.answer, piece};
            const Stored again = Store(row.type, console::shell::Source{ReadPieces, &pieces});
            EXPECT_EQ(again.valid, stored.valid) << piece << " bytes a read";
            EXPECT_EQ(Hex(again.bytes, SizeOf(row.type)), Hex(stored.bytes, SizeOf(row.type)))
                << piece << " bytes a read";
        }
        ++checked;
    }
    EXPECT_GT(checked, 0) << "the table holds no case";
}

// A line far longer than the reader's buffer: blanks before the word and
// bytes after it, read through the reader's refills.
TEST(Stores, ALongLineIsReadThrough) {
    console::InitArithmetic();
    const Stored stored = Store(Type::Extended, std::string(5000, '\t') + "2.5 " + std::string(5000, 'x'));
    EXPECT_TRUE(stored.valid);
    EXPECT_EQ(Hex(stored.bytes, 10), "00 00 00 00 00 00 00 A0 00 40");
    EXPECT_FALSE(Store(Type::Real, std::string(5000, ' ') + "x" + std::string(5000, '1')).valid);
}

#if GTEST_HAS_DEATH_TEST
// The report a death test's child writes. GoogleTest on Windows captures
// only what the C run-time writes, not the system's standard error handle
// that the report goes to, so there the exit status alone is checked.
#ifdef _WIN32
#define REPORT(pattern) std::string()
#else
#define REPORT(pattern) (pattern)
#endif

TEST(StoresDeathTest, TheTablesFaultsEndTheProgramWithTheirReport) {
    int checked = 0;
    for (const Row& row : TableRows()) {
        if (row.expect != Row::Fault) continue;
        SCOPED_TRACE(testing::Message() << "stores.txt line " << row.line << ": '" << row.answer << "'");
        const std::string message =
            row.kind == "EOverflow" ? "Floating point overflow" : "Invalid floating point operation";
        EXPECT_EXIT(
            {
                console::InitArithmetic();
                Store(row.type, row.answer);
                std::_Exit(0);
            },
            testing::ExitedWithCode(1),
            REPORT("Exception " + row.kind + " in module [^ ]+ at [0-9A-F]{8}\\.\r\n" + message + "\\.\r\n"));
        ++checked;
    }
    EXPECT_GT(checked, 0) << "the table holds no fault";
}
#endif  // GTEST_HAS_DEATH_TEST

}  // namespace
}  // namespace stores
