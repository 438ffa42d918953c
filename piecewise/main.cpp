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
    if (extended(x) >= -2)
        z = StoreReal(extended(3.5) * x);
    else
        z = StoreReal(extended(x) + 1.5);

    // Each step is an operation of its own: a fault stops the program at
    // the step that causes it, before anything of the result line is written.
    t = extended(z) + 1;
    t = z / t;
    t = t + z;
    t = t + extended(2.5) * x;
    y = StoreReal(t);

    WriteText("y=");
    WriteRealFixed(y, 0, 2);
    WriteLineEnd();
    CheckIo();

    SkipLine();
    CheckIo();
    return 0;
}
