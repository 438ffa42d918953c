// The long line's floor: reads standard input to its end in 64 KiB pieces
// and looks at nothing (scripts/bench long-line sets ringtest against it).
#include <unistd.h>

namespace {
char buffer[65536];
}

int main() {
    while (read(0, buffer, sizeof buffer) > 0) {
    }
    return 0;
}
