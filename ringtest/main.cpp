// Tells whether the point A = (x, y) lies in the open ring 0.25 < x² + y² < 1.
#include "console.h"

using namespace console;

int main() {
    real x, y;
    extended s;

    InitArithmetic();

    WriteText(RecodeToConsole(Win1251("Введите значение абсциссы точки А x=")));
    FlushOutput();
    CheckIo();
    x = StoreReal(ReadReal());
    SkipLine();
    CheckIo();

    WriteText(RecodeToConsole(Win1251("Введите значение ординаты точки А y=")));
    FlushOutput();
    CheckIo();
    y = StoreReal(ReadReal());
    SkipLine();
    CheckIo();

    WriteLineEnd();
    CheckIo();

    // Squares and sum each rounded to extended, never to real: near the
    // circles a real sum would land exactly on 0.25 or 1.
    s = extended(x) * x + extended(y) * y;
    if (s < 1 && s > extended(0.25))
        WriteText(RecodeToConsole(Win1251("Точка А лежит в заштрихованной области")));
    else
        WriteText(RecodeToConsole(Win1251("Точка А не лежит в заштрихованной области")));
    WriteLineEnd();
    CheckIo();

    WriteText(RecodeToConsole(Win1251("Работу выполнила Ардовина А.А.")));
    WriteLineEnd();
    CheckIo();

    SkipLine();
    CheckIo();
    return 0;
}
