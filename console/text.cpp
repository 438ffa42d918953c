// Text output: recoding, the 128-byte pending-output buffer, line ends and
// flushing.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "console.h"
#include "internal.h"

namespace console {

std::string RecodeToConsole(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(RecodeByteToConsole(static_cast<unsigned char>(c)));
    return result;
}

namespace detail {

int WriteAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        // One call may take only part: if 100 of 128 bytes go out, the next pass sends the other
        // 28.
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            // Interrupted before any byte was written, so the same bytes are tried again.
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

// Returns no error: a failed write reaches the caller's side only through on_error_, called in
// Flush.
void Writer::Append(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t room = kCapacity - len_;
        const std::size_t take = bytes.size() < room ? bytes.size() : room;
        std::memcpy(buffer_ + len_, bytes.data(), take);
        len_ += take;
        bytes.remove_prefix(take);
        // Flushing as soon as the buffer fills keeps room above 0; a full buffer would make take 0
        // and the loop endless.
        if (len_ == kCapacity) Flush();
    }
}

int Writer::Flush() {
    if (len_ == 0) return 0;
    const int error = WriteToDevice(fd_, buffer_, len_);
    // Emptied even after a failure and before on_error_ runs, so the same bytes are not written
    // twice.
    len_ = 0;
    if (error != 0) on_error_(error);
    return error;
}

namespace {

struct OutputState {
    Writer writer{STDOUT_FILENO, SetPendingSystemError};
    bool console = false;
};

// Null until the first use of Output; StandardOutputIfOpen tests it without creating anything.
// Never deleted, so the writer outlives main.
OutputState* output_state = nullptr;

OutputState& Output() {
    if (output_state == nullptr) {
        // A write into a closed pipe must come back as an error to report,
        // not end the program silently.
        std::signal(SIGPIPE, SIG_IGN);
        // Must come before the first flush, since WriteToDevice converts only once this has opened
        // a conversion.
        PrepareTerminal();
        output_state = new OutputState;
        struct stat info {};
        // Any character device counts, so /dev/null does too; a failed fstat means no console.
        output_state->console = ::fstat(STDOUT_FILENO, &info) == 0 && S_ISCHR(info.st_mode);
        std::atexit(FlushAtExit);
    }
    return *output_state;
}

}  // namespace

Writer& StandardOutput() { return Output().writer; }

Writer* StandardOutputIfOpen() { return output_state ? &output_state->writer : nullptr; }

bool OutputIsConsole() { return Output().console; }

}  // namespace detail

void WriteText(std::string_view text) { detail::StandardOutput().Append(text); }

// On a file or pipe this does nothing, and the text waits until the buffer fills.
void FlushOutput() {
    if (detail::OutputIsConsole()) detail::StandardOutput().Flush();
}

void WriteLineEnd() {
    WriteText("\r\n");
    FlushOutput();
}

}  // namespace console
