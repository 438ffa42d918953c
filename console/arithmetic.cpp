// The arithmetic environment: the x87 control word and the handler that
// turns an unmasked floating-point fault into the failure stop.
//
// An unmasked x87 fault is delivered at the next x87 instruction that waits
// for the unit; Settle, StoreReal and StoreComp end with fwait so that it
// strikes before anything after the faulting operation runs. The unit keeps
// the address of the faulting instruction, which is the reported location.
#include <csignal>

#include <ucontext.h>

#include "console.h"
#include "internal.h"

namespace console {
namespace detail {
namespace {

// 64-bit significand, round to nearest even; invalid operation, division by
// zero and overflow unmasked; denormal, underflow and precision masked.
constexpr unsigned short kControlWord = 0x1332;

constexpr unsigned kInvalid = 0x01, kZeroDivide = 0x04, kOverflow = 0x08;

void OnArithmeticFault(int, siginfo_t* info, void* context) {
    const auto* uc = static_cast<const ucontext_t*>(context);
    const auto* fpu = uc->uc_mcontext.fpregs;
    const unsigned raised = fpu ? (fpu->swd & ~fpu->cwd & 0x3Fu) : 0u;
    const void* where = info->si_addr;
    FailureKind kind = FailureKind::EInvalidOp;
    if (raised != 0) {
        where = reinterpret_cast<const void*>(fpu->rip);  // the faulting x87 instruction
        if (raised & kInvalid) kind = FailureKind::EInvalidOp;
        else if (raised & kZeroDivide) kind = FailureKind::EZeroDivide;
        else if (raised & kOverflow) kind = FailureKind::EOverflow;
    } else if (info->si_code == FPE_FLTDIV || info->si_code == FPE_INTDIV) {
        kind = FailureKind::EZeroDivide;
    } else if (info->si_code == FPE_FLTOVF || info->si_code == FPE_INTOVF) {
        kind = FailureKind::EOverflow;
    }
    std::string_view message = "Invalid floating point operation";
    if (kind == FailureKind::EZeroDivide) message = "Floating point division by zero";
    if (kind == FailureKind::EOverflow) message = "Floating point overflow";
    FailStop(kind, message, ImageOffset(where));
}

}  // namespace

void RestoreArithmetic() {
    asm volatile("fnclex\n\tfldcw %0" : : "m"(kControlWord) : "memory");
}

}  // namespace detail

void InitArithmetic() {
    struct sigaction action {};
    action.sa_sigaction = detail::OnArithmeticFault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, nullptr);
    // The failure stop may run inside the fault handler, where the terminal
    // conversion can no longer be opened.
    detail::PrepareTerminal();
    detail::RestoreArithmetic();
}

}  // namespace console
