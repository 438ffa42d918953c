// Prints the table of y = |x + 3| for x = -10, -8, ..., 10.
#include "console.h"

using namespace console;

// Prints a heading, eleven computed rows and a closing line, calling CheckIo after each line end.
int main() {
    integer i;
    real x, y;

    // Must precede the loop: it sets the control word and fault handler the extended arithmetic
    // relies on.
    InitArithmetic();

    WriteLineEnd();
    CheckIo();
    WriteText("  X    |    Y");
    WriteLineEnd();
    CheckIo();
    WriteText("_______________");
    WriteLineEnd();
    CheckIo();
    WriteLineEnd();
    CheckIo();

    for (i = -5; i <= 5; ++i) {
        // For i = -5, x is -10 and y is |-10 + 3| = 7.
        x = 2 * i;
        y = StoreReal(Abs(extended(x) + 3));
        WriteRealFixed(x, 4, 1);
        WriteText("   | ");
        WriteRealFixed(y, 6, 2);
        WriteLineEnd();
        CheckIo();
    }

    WriteLineEnd();
    CheckIo();
    WriteText(RecodeToConsole(Win1251("Работу выполнила Ардовина А.А.")));
    WriteLineEnd();
    CheckIo();

    SkipLine();
    CheckIo();
    return 0;
}
