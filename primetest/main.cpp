// Reads a number X and tells whether it is prime.
#include "console.h"

using namespace console;

int main() {
    real X;

    InitArithmetic();

    WriteText(RecodeToConsole("Введите значение X= "));
    FlushOutput();
    CheckIo();
    X = StoreReal(ReadReal());
    SkipLine();
    CheckIo();

    WriteLineEnd();
    CheckIo();

    if (IsPrimeNumber(X))
        WriteText(RecodeToConsole("число X - простое"));
    else
        WriteText(RecodeToConsole("число X - не простое"));
    WriteLineEnd();
    CheckIo();

    SkipLine();
    CheckIo();
    return 0;
}
