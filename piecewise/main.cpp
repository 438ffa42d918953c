// Prints y = z / (z + 1) + z + 2.5x, where z = 3.5x for x >= -2 and
// z = x + 1.5 below.
#include "console.h"

using namespace console;

int main() {
    real x, y, z;
    extended t;

    InitArithmetic();

    WriteText(RecodeToConsole(Win1251("Введите значение переменной x=")));
    FlushOutput();
    CheckIo();
    x = StoreReal(ReadReal());
    SkipLine();
    CheckIo();

    WriteLineEnd();
    CheckIo();

    // z is rounded to real before it is used: at x = -2/7 that rounding is
    // what makes z + 1 exactly zero.
    if (extended{x} >= -2.0L)
        z = StoreReal(3.5L * x);
    else
        z = StoreReal(x + 1.5L);

    // Each step settles in turn, so a fault stops the program at the step
    // that causes it and before anything of the result line is written.
    t = Settle(z + 1.0L);
    t = Settle(z / t);
    t = Settle(t + z);
    t = Settle(t + Settle(2.5L * x));
    y = StoreReal(t);

    WriteText("y=");
    WriteRealFixed(y, 0, 2);
    WriteLineEnd();
    CheckIo();

    SkipLine();
    CheckIo();
    return 0;
}
