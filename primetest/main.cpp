// Reads a number X and tells whether it is prime.
#include "console.h"
#include "prime.h"

using namespace console;

int main() {
    real X;

    InitArithmetic();

    WriteText(RecodeToConsole(Win1251("Введите значение X= ")));
    // Puts the prompt out before the read waits for an answer.
    FlushOutput();
    CheckIo();
    // The answer is rounded to a double before the test: 9007199254740993 becomes
    // 9007199254740992, which is even, so it is reported as not prime.
    X = StoreReal(ReadReal());
    SkipLine();
    CheckIo();

    WriteLineEnd();
    CheckIo();

    if (prime::IsPrimeNumber(X))
        WriteText(RecodeToConsole(Win1251("число X - простое")));
    else
        WriteText(RecodeToConsole(Win1251("число X - не простое")));
    WriteLineEnd();
    CheckIo();

    SkipLine();
    CheckIo();
    return 0;
}
