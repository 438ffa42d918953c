// The programs' texts as their transcripts hold them (code page 866, CR LF),
// for the tests of several files that run the same program.
#pragma once

#include <array>
#include <string>

#include "transcript.h"

namespace texts {

using transcript::Cp866;

inline const std::string kSignOff = Cp866("Работу выполнила Ардовина А.А.\r\n");

namespace ringtest {

inline const std::string kPromptX = Cp866("Введите значение абсциссы точки А x=");
inline const std::string kPromptY = Cp866("Введите значение ординаты точки А y=");
inline const std::string kInside = Cp866("Точка А лежит в заштрихованной области\r\n");
inline const std::string kOutside = Cp866("Точка А не лежит в заштрихованной области\r\n");

// The whole output of a run with this verdict.
inline std::string FullRun(const std::string& verdict) { return kPromptX + kPromptY + "\r\n" + verdict + kSignOff; }
inline std::string FullRun(bool inside) { return FullRun(inside ? kInside : kOutside); }

}  // namespace ringtest

namespace piecewise {

inline const std::string kPrompt = Cp866("Введите значение переменной x=");

}  // namespace piecewise

namespace typeshow {

inline const std::array<std::string, 6> kPrompts = {
    Cp866("введите значение в переменную a из диапазона типа byte="),
    Cp866("введите значение в переменную b из диапазона типа integer="),
    Cp866("введите значение в переменную c из диапазона типа int64="),
    Cp866("введите значение в переменную x типа real="),
    Cp866("введите значение в переменную y из диапазона типа extended="),
    Cp866("введите значение в переменную z из диапазона типа comp="),
};
inline const std::string kIntegers = Cp866("Вывод целых чисел в формате хрянения в памяти\r\n");
inline const std::string kRealsHeld = Cp866("Вывод вещественных чисел в формате хранения в памяти\r\n");
inline const std::string kRealsFixed = Cp866("Вывод вещественных чисел с заданной точностью\r\n");

// The whole output of a run whose three result lines are these.
inline std::string FullRun(const std::string& integers, const std::string& held, const std::string& fixed) {
    return kPrompts[0] + kPrompts[1] + kPrompts[2] + "\r\n" + kIntegers + integers + "\r\n\r\n" +
           kPrompts[3] + kPrompts[4] + kPrompts[5] + "\r\n" + kRealsHeld + held + "\r\n\r\n" +
           kRealsFixed + fixed + "\r\n" + kSignOff;
}

// The output of a run stopped at answer n (0 = a, 5 = z): everything up to
// and including that answer's prompt.
inline std::string OutputUpToPrompt(int n, const std::string& integers = "a=0 b=0 c=0") {
    std::string out;
    for (int i = 0; i <= n; ++i) {
        if (i == 3) out += "\r\n" + kIntegers + integers + "\r\n\r\n";
        out += kPrompts[i];
    }
    return out;
}

}  // namespace typeshow

// Answers that take each program through its whole dialogue.
struct WholeRun {
    const char* program;
    const char* input;
};
inline const WholeRun kWholeRuns[] = {
    {TYPESHOW_PATH, "1\n2\n3\n4\n5\n6\n\n"},
    {RINGTEST_PATH, "0.3\n0.4\n\n"},
    {PIECEWISE_PATH, "1\n\n"},
    {ABSTABLE_PATH, "\n"},
    {PRIMETEST_PATH, "7\n\n"},
};

// Faults of the programs' own arithmetic, with what each wrote before it.
struct Fault {
    const char* program;
    const char* input;
    const char* kind;
    const char* message;
    std::string out;
};
inline const Fault kFaults[] = {
    {PIECEWISE_PATH, "-2.5\n\n", "EZeroDivide", "Floating point division by zero", piecewise::kPrompt + "\r\n"},
    {PIECEWISE_PATH, "1e6000\n\n", "EInvalidOp", "Invalid floating point operation", piecewise::kPrompt + "\r\n"},
    {RINGTEST_PATH, "1e400\n", "EOverflow", "Floating point overflow", ringtest::kPromptX},
    // 2^63 stored into a comp.
    {TYPESHOW_PATH, "0\n0\n0\n0\n0\n9223372036854775808\n", "EInvalidOp", "Invalid floating point operation",
     typeshow::OutputUpToPrompt(5)},
};

}  // namespace texts
