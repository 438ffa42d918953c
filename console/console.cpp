// The console statements: each runs the shell's reader or writer over the
// pure core, and leaves any failure as the pending error for CheckIo. The
// one failure stop, which every way of ending on a failure goes through.
#include "console.h"

#include "caller.h"
#include "fault.h"
#include "number_text.h"
#include "number_word.h"
#include "report.h"
#include "shell.h"

namespace console {
namespace {

constexpr integer kDefaultWidth = 23;
constexpr IoError kInvalidNumericInput = ReportCode(kInvalidNumeric);

// The pending error: set by a failed read or write, or by a word that is not
// a number; a later failure replaces it; only CheckIo takes it.
IoError pending;

// A failed read or write leaves its error as the pending error.
void Note(IoError error) {
    if (error.code != 0) pending = error;
}

void Append(std::string_view bytes) { Note(shell::Output().Append(bytes)); }

// Takes the next word into `word`; its length, 0 at end of input.
std::size_t TakeWord(char* word, std::size_t limit) {
    const shell::Reader::Word taken = shell::Input().TakeWord(word, limit);
    Note(taken.error);
    return taken.size;
}

int64 ReadIntegerWord(int bits) {
    char word[kIntegerWordLimit];
    const std::size_t size = TakeWord(word, kIntegerWordLimit);
    if (size == 0) return 0;
    int64 value = 0;
    if (!ConvertIntegerWord({word, size}, bits, value)) pending = kInvalidNumericInput;
    return value;
}

// The report's kind of each arithmetic fault, in ArithmeticFault's order.
constexpr FailureKind kKindOfFault[] = {FailureKind::EInvalidOp, FailureKind::EZeroDivide, FailureKind::EOverflow};
static_assert(static_cast<int>(ArithmeticFault::InvalidOperation) == 0 &&
              static_cast<int>(ArithmeticFault::ZeroDivide) == 1 && static_cast<int>(ArithmeticFault::Overflow) == 2);

MessageText MessageFor(IoError error) { return IoErrorMessage(error.code, error.system); }

// The normal end's last step: pending output goes out, and a write that
// fails there is reported like any other, located at the place of this
// flush in the layer.
__attribute__((noinline)) void FlushAtEnd() {
    if (const IoError error = shell::Output().Flush(); error.code != 0)
        FailStop(FailureKind::EInOutError, MessageFor(error), shell::ImageOffset(CONSOLE_CALLER()));
}

// The normal end's last step, arranged by the system (AtNormalEnd). The
// empty asm after the call keeps it a call: as a jump, FlushAtEnd's caller
// would be whatever the system runs the last step from.
void FlushAtExit() {
    FlushAtEnd();
    asm volatile("");
}

}  // namespace

void InitArithmetic() {
    // The streams are opened and the final flush arranged once, however
    // often the arithmetic is put (back) in force.
    static bool started = false;
    if (!started) {
        started = true;
        shell::Start();
        shell::AtNormalEnd(FlushAtExit);
    }
    StartArithmetic();
}

void WriteText(std::string_view text) { Append(text); }

void FlushOutput() {
    if (shell::OutputIsConsole()) Note(shell::Output().Flush());
}

void WriteLineEnd() {
    Append("\r\n");
    FlushOutput();
}

void SkipLine() { Note(shell::Input().SkipLine()); }

void WriteInteger(integer value) { Append(IntegerText(value).view()); }

void WriteInt64(int64 value) { Append(IntegerText(value).view()); }

void WriteRealDefault(extended value) { Append(RealScientificText(value, kDefaultWidth).view()); }

void WriteRealFixed(extended value, integer width, integer decimals) {
    Append(RealFixedText(value, width, decimals).view());
}

integer ReadInteger() { return static_cast<integer>(ReadIntegerWord(32)); }

int64 ReadInt64() { return ReadIntegerWord(64); }

extended ReadReal() {
    char word[kRealWordLimit];
    const std::size_t size = TakeWord(word, kRealWordLimit);
    if (size == 0) return 0;
    const RealWord result = ConvertRealWord({word, size});
    if (!result.valid) pending = kInvalidNumericInput;
    return result.value;
}

// Not inlined, so that its return address is the place just after the call
// in the program.
__attribute__((noinline)) void CheckIo() {
    if (pending.code == 0) return;
    const IoError error = pending;
    pending = {};
    FailStop(FailureKind::EInOutError, MessageFor(error), shell::ImageOffset(CONSOLE_CALLER()));
}

void FailStop(FailureKind kind, std::string_view message, std::uint32_t location) {
    // The arithmetic back in its settings with no fault pending, so that
    // nothing on the way out trips over the fault in hand.
    StartArithmetic();
    // Pending output goes out first. When that fails, the report names the
    // output failure instead of the one in hand.
    MessageText io_message;
    if (const IoError error = shell::Output().Flush(); error.code != 0) {
        io_message = MessageFor(error);
        kind = FailureKind::EInOutError;
        message = io_message.view();
    }
    const ReportText report = ComposeReport(kind, shell::ModuleName(), location, message);
    shell::End(report.view());
}

void OnArithmeticFault(ArithmeticFault fault, const void* where) {
    const FailureKind kind = kKindOfFault[static_cast<int>(fault)];
    FailStop(kind, FailureMessage(kind), shell::ImageOffset(where));
}

}  // namespace console
