// The programs in surroundings only Windows can hand them: no standard
// handle at all, handles that name nothing, the NUL device, a pipe whose
// reader goes away midway, program files with names beyond ASCII and deep in
// folders. Every run ends with status 0, or with the exact report and status
// 1, and loses nothing written before the failure.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "escaped.h"
#include "program_texts.h"
#include "report_checks.h"
#include "spawn_windows.h"

namespace {

using namespace transcript;
using namespace texts::ringtest;

using texts::WholeRun;

// The report for a handle that names nothing: ERROR_INVALID_HANDLE.
constexpr const char* kInvalidHandle = "I/O error 6";

TEST(WindowsSurroundings, NoStandardHandleAtAll) {
    // Every read and write fails and the report has nowhere to go: the exit
    // status alone tells, and it is the failure stop's, not a crash's.
    Surroundings none;
    none.input = none.output = none.error = Handle::Null;
    for (const WholeRun& run : texts::WholeRuns()) {
        SCOPED_TRACE(run.program);
        EXPECT_EQ(RunProgram(run.program, run.input, {}, none).status, 1);
    }
}

TEST(WindowsSurroundings, HandlesThatNameNothing) {
    // A null handle, INVALID_HANDLE_VALUE (which is no file: it is the
    // program's own process), and a handle closed in the program before it
    // runs, each in place of one stream of ringtest.
    enum class Stream { Input, Output, Error };
    struct Case {
        Stream stream;
        Handle handle;
    };
    const Case cases[] = {
        {Stream::Input, Handle::Null},   {Stream::Input, Handle::Invalid},  {Stream::Input, Handle::Closed},
        {Stream::Output, Handle::Null},  {Stream::Output, Handle::Invalid}, {Stream::Output, Handle::Closed},
        {Stream::Error, Handle::Null},   {Stream::Error, Handle::Invalid},  {Stream::Error, Handle::Closed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stream " + std::to_string(static_cast<int>(c.stream)) + ", handle " +
                     std::to_string(static_cast<int>(c.handle)));
        Surroundings s;
        switch (c.stream) {
            case Stream::Input: {
                // The first read fails; the prompt before it is kept.
                s.input = c.handle;
                const auto r = RunProgram(RINGTEST_PATH, "0.3\n0.4\n\n", {}, s);
                EXPECT_EQ(r.out, kPromptX);
                EXPECT_TRUE(StoppedWith(r, "EInOutError", kInvalidHandle));
                break;
            }
            case Stream::Output: {
                // The first write fails (the buffer is full in the verdict).
                s.output = c.handle;
                EXPECT_TRUE(StoppedWith(RunProgram(RINGTEST_PATH, "0.3\n0.4\n\n", {}, s), "EInOutError",
                                        kInvalidHandle));
                break;
            }
            case Stream::Error: {
                // A run that needs no report does not miss it; one that
                // does stops all the same, its report lost.
                s.error = c.handle;
                EXPECT_TRUE(RanToEnd(RunProgram(RINGTEST_PATH, "0.3\n0.4\n\n", {}, s), FullRun(true)));
                const auto r = RunProgram(RINGTEST_PATH, "abc\n", {}, s);
                EXPECT_EQ(r.status, 1);
                EXPECT_EQ(r.out, kPromptX);
                EXPECT_EQ(r.err, "");
                break;
            }
        }
    }
}

TEST(WindowsSurroundings, TheNulDevice) {
    // NUL is a character device, as a console is, but takes every write:
    // each program runs to its end.
    Surroundings nul_output;
    nul_output.output_file = "\\\\.\\NUL";
    for (const WholeRun& run : texts::WholeRuns()) {
        SCOPED_TRACE(run.program);
        const auto r = RunProgram(run.program, run.input, {}, nul_output);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
    }
    // Read, it is at its end at once: every answer is zero.
    Surroundings nul_input;
    nul_input.input_file = "\\\\.\\NUL";
    EXPECT_TRUE(RanToEnd(RunProgram(RINGTEST_PATH, "", {}, nul_input), FullRun(false)));
    const auto whole = RunProgram(ABSTABLE_PATH, "\n");
    ASSERT_EQ(whole.status, 0);
    EXPECT_TRUE(RanToEnd(RunProgram(ABSTABLE_PATH, "", {}, nul_input), whole.out));
}

struct Pipe {
    HANDLE read = nullptr, write = nullptr;
    Pipe() {
        if (!CreatePipe(&read, &write, nullptr, 0)) throw std::runtime_error("CreatePipe failed");
    }
};

TEST(WindowsSurroundings, OutputClosedAfterSeveralLines) {
    // abstable writes its table in 128-byte pieces. The reader takes the
    // first two and goes away while the program waits at its closing pause;
    // the last piece then fails, and the report says so with Windows' number
    // for a pipe nobody reads.
    const Pipe in, out, err;
    const HANDLE child = Spawn(ABSTABLE_PATH, in.read, out.write, err.write);
    CloseHandle(in.read);
    CloseHandle(out.write);
    CloseHandle(err.write);
    std::string received(256, '\0');
    DWORD got = 0;
    for (DWORD n = 0; got < received.size(); got += n)
        ASSERT_TRUE(ReadFile(out.read, received.data() + got, static_cast<DWORD>(received.size() - got), &n, nullptr) &&
                    n > 0);
    CloseHandle(out.read);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(in.write, "\n", 1, &written, nullptr));
    CloseHandle(in.write);
    Result r;
    r.program = "abstable.exe";
    r.status = Wait(child).status;
    r.err = ReadAll(err.read);
    CloseHandle(err.read);

    // Nothing before the failure was lost: the two pieces are the table's start.
    const auto whole = RunProgram(ABSTABLE_PATH, "");
    EXPECT_EQ(received, whole.out.substr(0, 256));
    EXPECT_TRUE(StoppedWith(r, "EInOutError", "I/O error 232"));
}

std::string Utf8(const std::wstring& wide) {
    const int size = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

// A copy of a program under another name, in a fresh folder of the
// temporary folder, removed at the end.
class ProgramCopy {
public:
    // Copies `program` to `name` (UTF-8); with `length`, inside folders
    // deep enough that the copy's whole path has that many characters.
    ProgramCopy(const std::string& program, const std::string& name, std::size_t length = 0) {
        wchar_t temp[MAX_PATH + 1];
        if (GetTempPathW(MAX_PATH + 1, temp) == 0) throw std::runtime_error("GetTempPathW failed");
        static int copies = 0;
        std::wstring path = std::wstring(temp) + L"program-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(++copies);
        MakeFolder(path);
        const std::wstring file = SystemPath(name);
        if (length > 0) {
            // Folders of at most 200 characters, each with its "\".
            std::size_t left = length - path.size() - 1 - file.size();
            while (left > 0) {
                const std::size_t part = left > 201 ? 200 : left - 1;
                if (part == 0) throw std::invalid_argument("no folder fits one character");
                path += L"\\" + std::wstring(part, static_cast<wchar_t>(L'a' + folders_.size() % 26));
                MakeFolder(path);
                left -= part + 1;
            }
        }
        path_ = path + L"\\" + file;
        if (!CopyFileW(SystemPath(program).c_str(), path_.c_str(), TRUE)) throw std::runtime_error("CopyFileW failed");
    }
    ~ProgramCopy() {
        DeleteFileW(path_.c_str());
        for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder) RemoveDirectoryW(folder->c_str());
    }
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    std::string Path() const { return Utf8(path_); }
    std::size_t Length() const { return path_.size(); }

private:
    void MakeFolder(const std::wstring& path) {
        if (!CreateDirectoryW(path.c_str(), nullptr)) throw std::runtime_error("CreateDirectoryW failed");
        folders_.push_back(path);
    }

    std::wstring path_;
    std::vector<std::wstring> folders_;
};

TEST(WindowsSurroundings, TheReportNamesTheProgramFileWhole) {
    // The file's own name with its extension, in code page 866, "?" for
    // what code page 866 lacks.
    struct Case {
        const char* name;
        std::size_t length;  // of the whole path; 0 for a folder of the temporary folder
        std::string shown;
    };
    const Case cases[] = {
        {"кольцо.exe", 0, "\xAA\xAE\xAB\xEC\xE6\xAE.exe"},
        {"ring€test.exe", 0, "ring?test.exe"},
        {"\xF0\x9F\x98\x80.exe", 0, "?.exe"},  // U+1F600, two UTF-16 units: one "?"
        // The longest path a program is started from: CreateProcessW takes
        // no path of 260 characters or more (wine says ERROR_INVALID_NAME,
        // and ERROR_FILE_NOT_FOUND with the \\?\ prefix).
        {"ringtest.exe", MAX_PATH - 1, "ringtest.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Escaped(c.shown));
        const ProgramCopy copy(RINGTEST_PATH, c.name, c.length);
        if (c.length > 0) {
            ASSERT_EQ(copy.Length(), c.length);
        }
        const auto r = RunProgram(copy.Path(), "abc\n");
        EXPECT_EQ(r.out, kPromptX);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(IsReport(r.err, "EInOutError", c.shown, "Invalid numeric input")) << Escaped(r.err);
        // The harness names the program as the report does.
        EXPECT_EQ(r.program, c.shown);
    }
}

}  // namespace
