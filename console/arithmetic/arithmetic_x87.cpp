// The arithmetic environment on the x87 unit: the control word, and the
// handler that turns an unmasked floating-point fault into the failure stop.
//
// The unit keeps the address of the faulting instruction, which is the
// reported location.
#include <csignal>

#include <ucontext.h>

#include "shell.h"

namespace console::shell {
namespace {

// 64-bit significand, round to nearest even; invalid operation, division by
// zero and overflow unmasked; denormal, underflow and precision masked.
constexpr unsigned short kControlWord = 0x1332;

constexpr unsigned kInvalid = 0x01, kZeroDivide = 0x04, kOverflow = 0x08;

// A SIGFPE that another process sent gets the signal's default action, as
// any other signal would: only the program's own faults are reported.
void ActAsDefault(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);  // delivered when the handler returns
}

void OnArithmeticFault(int signal, siginfo_t* info, void* context) {
    // Faults the kernel reports carry a positive code of their own; sent
    // signals carry SI_USER, SI_QUEUE, SI_TKILL (zero or negative).
    if (info->si_code <= 0 || info->si_code == SI_KERNEL) {
        ActAsDefault(signal);
        return;
    }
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
    RestoreArithmetic();
    Stop(kind, ArithmeticFaultMessage(kind), ImageOffset(where));
}

}  // namespace

void RestoreArithmetic() {
    asm volatile("fnclex\n\tfldcw %0" : : "m"(kControlWord) : "memory");
}

void StartArithmetic() {
    // The handler is put in force whatever the parent left: an ignored or
    // blocked SIGFPE survives exec, and a blocked fault would kill the
    // program with its output lost.
    struct sigaction action {};
    action.sa_sigaction = OnArithmeticFault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGFPE, &action, nullptr);
    sigset_t fpe;
    sigemptyset(&fpe);
    sigaddset(&fpe, SIGFPE);
    ::sigprocmask(SIG_UNBLOCK, &fpe, nullptr);
    RestoreArithmetic();
}

}  // namespace console::shell
