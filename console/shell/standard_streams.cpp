// The process-wide standard input and output, in static storage, over the
// streams the system opens once.
#include "shell.h"

namespace console::shell {
namespace {

// Until Start, the streams are empty: nothing to read, nowhere to write.
long NothingToRead(void*, unsigned char*, std::size_t, IoError*) { return 0; }
IoError NowhereToWrite(void*, const char*, std::size_t) { return {}; }

// 16 KiB: skipping a long line runs as fast as with 64 KiB (memchr over the
// page cache's copy), and a run needs 48 KiB less of its data limit.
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
