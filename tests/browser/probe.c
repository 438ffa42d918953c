// A WASI command that shows what it is handed, for testing the page's WASI
// imports, its line editing and scripts/wasi-run without the real programs.
//
// At start it prints the file type of fds 0, 1 and 2, its arguments and the
// errno of one import the page does not implement, then writes a character
// split across two writes with a standard error write between them. Then it
// prompts "> " and prints each read as "[N] hex bytes". Lines it acts on:
//   abc      the failure report on fd 2, proc_exit(1)
//   exit N   proc_exit(N)
//   quit     main returns 0 (so _start returns without proc_exit)
//   flood    writes to fd 1 until a write fails, then names the errno on fd 2
//            and exits with status 3
//   trap     executes unreachable
//   heap     takes 256 KiB from malloc in 4 KiB blocks, each filled with a
//            pattern of its own, reads the next line into one more block,
//            prints that read as "[N] hex bytes", then "heap intact" or the
//            first block and byte that changed while the read waited
//   recurse  calls itself, 1 KiB of stack a call, without end: with the
//            stack below the data (as linked) it runs below address 0 and
//            traps; with the stack above the data it would stop where it
//            reaches the data and print "the stack ran into the data",
//            then proc_exit(5)
// An empty read (end of input) prints "[eof]"; the second one ends the run
// like quit.
//
// Like the programs, it reserves the save area of the page's Asyncify
// engine in its own data and exports it.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <wasi/api.h>

static _Alignas(16) uint8_t save_area[4096];

__attribute__((export_name("asyncify_save_area"))) uintptr_t probe_save_area(void) {
    return (uintptr_t)save_area;
}

__attribute__((export_name("asyncify_save_area_size"))) size_t probe_save_area_size(void) {
    return sizeof save_area;
}

// Called at start so the module imports something beyond the six imports
// the programs use: the page must still instantiate it.
__attribute__((import_module("wasi_snapshot_preview1"), import_name("clock_time_get")))
int32_t probe_clock_time_get(int32_t id, int64_t precision, int32_t result);

static size_t length(const char* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

static int write_bytes(int fd, const void* data, size_t n) {
    __wasi_ciovec_t iov = {(const uint8_t*)data, n};
    size_t written = 0;
    return __wasi_fd_write(fd, &iov, 1, &written);
}

static void write_text(int fd, const char* s) { write_bytes(fd, s, length(s)); }

static char* decimal(char* out, uint32_t v) {
    char digits[10];
    int n = 0;
    do {
        digits[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v);
    while (n) *out++ = digits[--n];
    *out = 0;
    return out;
}

// Prints one read as "[N] hex hex ...\r\n" with two iovecs, so a writer
// that looks only at the first iovec shows half a line.
static void show_read(const uint8_t* data, size_t n) {
    static const char hex[] = "0123456789abcdef";
    char head[16];
    char body[3 * 64 + 3];
    char* p = head;
    *p++ = '[';
    p = decimal(p, (uint32_t)n);
    *p++ = ']';
    size_t b = 0;
    for (size_t i = 0; i < n; ++i) {
        body[b++] = ' ';
        body[b++] = hex[data[i] >> 4];
        body[b++] = hex[data[i] & 15];
    }
    body[b++] = '\r';
    body[b++] = '\n';
    __wasi_ciovec_t iov[2] = {{(const uint8_t*)head, (size_t)(p - head)},
                              {(const uint8_t*)body, b}};
    size_t written = 0;
    (void)__wasi_fd_write(1, iov, 2, &written);
}

static int equals(const uint8_t* a, size_t n, const char* b) {
    size_t m = length(b);
    if (n != m) return 0;
    for (size_t i = 0; i < n; ++i)
        if (a[i] != (uint8_t)b[i]) return 0;
    return 1;
}

// The heap command: blocks from malloc filled with a pattern, a read that
// waits, and a check of every block's bytes. The allocator has taken the
// memory up to its size at start (main's argv came from it), and 256 KiB is
// more than that memory holds: the blocks run past its end, where memory
// a host added after start would lie.
enum { kBlocks = 64, kBlockSize = 4096 };

static uint8_t pattern(size_t block, size_t at) { return (uint8_t)(block * 37 + at * 11 + 1); }

static void heap(void) {
    static uint8_t* blocks[kBlocks];
    for (size_t b = 0; b < kBlocks; ++b) {
        blocks[b] = malloc(kBlockSize);
        if (!blocks[b]) {
            write_text(2, "malloc failed\r\n");
            __wasi_proc_exit(6);
        }
        for (size_t i = 0; i < kBlockSize; ++i) blocks[b][i] = pattern(b, i);
    }
    // One line, LF included, in as many reads as it takes.
    enum { kLine = 64 };
    uint8_t* line = malloc(kLine);
    size_t have = 0;
    while (line && have < kLine && (have == 0 || line[have - 1] != '\n')) {
        __wasi_iovec_t iov = {line + have, kLine - have};
        size_t got = 0;
        if (__wasi_fd_read(0, &iov, 1, &got) != 0 || got == 0) break;
        have += got;
    }
    show_read(line, have);
    for (size_t b = 0; b < kBlocks; ++b)
        for (size_t i = 0; i < kBlockSize; ++i)
            if (blocks[b][i] != pattern(b, i)) {
                char number[12];
                write_text(1, "heap block ");
                decimal(number, (uint32_t)b);
                write_text(1, number);
                write_text(1, " byte ");
                decimal(number, (uint32_t)i);
                write_text(1, number);
                write_text(1, " changed\r\n");
                return;
            }
    write_text(1, "heap intact\r\n");
}

// The recurse command. The first frame tells where the stack lies: above
// data_mark, the stack lies above the data, and a frame that comes within
// two frames' size of data_mark has reached the data (it stops there,
// before its own frame covers data_mark).
static volatile uint8_t data_mark = 1;

__attribute__((noinline)) static uint32_t recurse(uint32_t depth, uintptr_t first) {
    volatile uint8_t frame[1024];
    const uintptr_t here = (uintptr_t)frame;
    if (depth == 0) first = here;
    if (first > (uintptr_t)&data_mark && here < (uintptr_t)&data_mark + 2 * sizeof frame) {
        write_text(1, "the stack ran into the data\r\n");
        __wasi_proc_exit(5);
    }
    for (size_t i = 0; i < sizeof frame; ++i) frame[i] = (uint8_t)depth;
    // Used after the call, so the call cannot become a loop.
    frame[1] = (uint8_t)recurse(depth + 1, first);
    return frame[0] + frame[1];
}

// Acts on one whole line (without its LF); returns 1 for quit.
static int act(const uint8_t* text, size_t n, const char* name) {
    char line[16];
    __wasi_errno_t err;
    if (equals(text, n, "abc")) {
        write_text(2, "Exception EInOutError in module ");
        write_text(2, name);
        write_text(2, " at 00000000.\r\nInvalid numeric input.\r\n\r\n");
        __wasi_proc_exit(1);
    }
    if (equals(text, n, "quit")) return 1;
    if (equals(text, n, "trap")) __builtin_trap();
    if (equals(text, n, "heap")) heap();
    if (equals(text, n, "recurse")) recurse(0, 0);
    if (n > 5 && equals(text, 5, "exit ")) {
        uint32_t code = 0;
        for (size_t i = 5; i < n; ++i) code = code * 10 + (uint32_t)(text[i] - '0');
        __wasi_proc_exit(code);
    }
    if (equals(text, n, "flood")) {
        static uint8_t block[65536];
        for (size_t i = 0; i < sizeof block; ++i) block[i] = (uint8_t)('a' + i % 26);
        __wasi_ciovec_t out = {block, sizeof block};
        size_t written = 0;
        while ((err = __wasi_fd_write(1, &out, 1, &written)) == 0) {
        }
        decimal(line, err);
        write_text(2, "write errno ");
        write_text(2, line);
        write_text(2, "\r\n");
        __wasi_proc_exit(3);
    }
    return 0;
}

int main(int argc, char** argv) {
    char line[64];
    char* p;

    write_text(1, "filetypes");
    for (int fd = 0; fd <= 2; ++fd) {
        __wasi_filestat_t st;
        p = line;
        *p++ = ' ';
        if (__wasi_fd_filestat_get(fd, &st) == 0)
            p = decimal(p, st.filetype);
        else
            *p++ = '-', *p = 0;
        write_text(1, line);
    }
    write_text(1, "\r\nargv");
    for (int i = 0; i < argc; ++i) {
        write_text(1, " ");
        write_text(1, argv[i]);
    }
    write_text(1, "\r\nother import errno ");
    uint64_t now = 0;
    decimal(line, (uint32_t)probe_clock_time_get(1, 1, (int32_t)(uintptr_t)&now));
    write_text(1, line);
    write_text(1, "\r\n");
    // "Ж" is D0 96 in UTF-8: its two bytes go in two writes.
    write_bytes(1, "\xd0", 1);
    write_text(2, "E");
    write_bytes(1, "\x96\r\n", 3);
    write_text(2, "\r\n");

    // The line so far, gathered from reads of at most 8 bytes each.
    uint8_t text[256];
    size_t have = 0;
    int ends = 0;
    int at_line_start = 1;
    for (;;) {
        if (at_line_start) write_text(1, "> ");
        uint8_t buf[8];
        __wasi_iovec_t iov = {buf, sizeof buf};
        size_t got = 0;
        __wasi_errno_t err = __wasi_fd_read(0, &iov, 1, &got);
        if (err != 0) {
            decimal(line, err);
            write_text(2, "read errno ");
            write_text(2, line);
            write_text(2, "\r\n");
            return 4;
        }
        if (got == 0) {
            write_text(1, "[eof]\r\n");
            at_line_start = 1;
            have = 0;
            if (++ends == 2) return 0;
            continue;
        }
        show_read(buf, got);
        at_line_start = buf[got - 1] == '\n';
        for (size_t i = 0; i < got; ++i) {
            if (buf[i] != '\n') {
                if (have < sizeof text) text[have++] = buf[i];
                continue;
            }
            size_t n = have;
            have = 0;
            if (act(text, n, argc > 0 ? argv[0] : "?")) return 0;
        }
    }
}
