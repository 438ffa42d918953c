// Reads one value of each of six numeric types and prints them as held.
#include "console.h"

using namespace console;

int main() {
    byte a;
    integer b;
    int64 c;
    real x;
    extended y;
    comp z;

    InitArithmetic();

    WriteText(RecodeToConsole(Win1251("введите значение в переменную a из диапазона типа byte=")));
    FlushOutput();
    CheckIo();
    a = static_cast<byte>(ReadInteger());  // the low 8 bits, no range check
    SkipLine();
    CheckIo();

    WriteText(RecodeToConsole(Win1251("введите значение в переменную b из диапазона типа integer=")));
    FlushOutput();
    CheckIo();
    b = ReadInteger();
    SkipLine();
    CheckIo();

    WriteText(RecodeToConsole(Win1251("введите значение в переменную c из диапазона типа int64=")));
    FlushOutput();
    CheckIo();
    c = ReadInt64();
    SkipLine();
    CheckIo();

    WriteLineEnd();
    CheckIo();
    // "хрянения" is this program's own text, spelled as it is printed: the
    // output is compared byte for byte, so it is not to be corrected.
    WriteText(RecodeToConsole(Win1251("Вывод целых чисел в формате хрянения в памяти")));
    WriteLineEnd();
    CheckIo();
    WriteText("a=");
    WriteInteger(a);
    WriteText(" b=");
    WriteInteger(b);
    WriteText(" c=");
    WriteInt64(c);
    WriteLineEnd();
    CheckIo();
    WriteLineEnd();
    CheckIo();

    // The stores round before the rest of the line is skipped, so a store
    // that faults stops the program first.
    WriteText(RecodeToConsole(Win1251("введите значение в переменную x типа real=")));
    FlushOutput();
    CheckIo();
    x = StoreReal(ReadReal());
    SkipLine();
    CheckIo();

    WriteText(RecodeToConsole(Win1251("введите значение в переменную y из диапазона типа extended=")));
    FlushOutput();
    CheckIo();
    y = ReadReal();
    SkipLine();
    CheckIo();

    WriteText(RecodeToConsole(Win1251("введите значение в переменную z из диапазона типа comp=")));
    FlushOutput();
    CheckIo();
    z = StoreComp(ReadReal());
    SkipLine();
    CheckIo();

    WriteLineEnd();
    CheckIo();
    WriteText(RecodeToConsole(Win1251("Вывод вещественных чисел в формате хранения в памяти")));
    WriteLineEnd();
    CheckIo();
    WriteText("x=");
    WriteRealDefault(x);
    WriteText(" y=");
    WriteRealDefault(y);
    WriteText(" z=");
    WriteRealDefault(extended(z));
    WriteLineEnd();
    CheckIo();
    WriteLineEnd();
    CheckIo();

    WriteText(RecodeToConsole(Win1251("Вывод вещественных чисел с заданной точностью")));
    WriteLineEnd();
    CheckIo();
    WriteText("x=");
    WriteRealFixed(x, 0, 3);
    WriteText(" y=");
    WriteRealFixed(y, 0, 3);
    WriteText(" z=");
    WriteRealFixed(extended(z), 0, 3);
    WriteLineEnd();
    CheckIo();

    WriteText(RecodeToConsole(Win1251("Работу выполнила Ардовина А.А.")));
    WriteLineEnd();
    CheckIo();

    SkipLine();
    CheckIo();
    return 0;
}
