// The process-wide standard input and output, in static storage, over the
// streams the system opens once.
#include "shell.h"

namespace console::shell {
namespace {

// Until Start, the streams are empty: nothing to read, nowhere to write.
long NothingToRead(void*, unsigned char*, std::size_t, IoError*) { return 0; }
IoError NowhereToWrite(void*, const char*, std::size_t) { return {}; }

// 16 KiB: a line from a terminal arrives in one read of at most 4 KiB, and
// a short answer from anywhere fits. A long run of blanks or a long line in
// a file is read far ahead in larger pieces on the stack (the reader's
// ReadThroughAhead); from a pipe, which cannot take bytes back, it is read
// in pieces of this size, and a smaller buffer would make the writer and
// the reader take turns: 8 KiB reads through a pipe take 3 times as long.
unsigned char input_buffer[16384];
Reader input(Source{NothingToRead, nullptr}, input_buffer, sizeof input_buffer);
Writer output(Sink{NowhereToWrite, nullptr});
bool output_is_console = false;

}  // namespace

void Start() {
    const StandardStreams streams = SetUpProcess();
    input = Reader(streams.input, input_buffer, sizeof input_buffer);
    output = Writer(streams.output);
    output_is_console = streams.output_is_console;
}

Reader& Input() { return input; }
Writer& Output() { return output; }
bool OutputIsConsole() { return output_is_console; }

}  // namespace console::shell
