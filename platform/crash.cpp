#include "platform/crash.h"

#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <initializer_list>

#include "platform/diag_lines.h"

namespace {

constexpr int kAbortNumber = 22;
// Bit 1 of the x86 page-fault error code: the access was a write.
constexpr unsigned long kPageFaultWrite = 2;

tov_crash_report g_crash_report = nullptr;

alignas(16) char g_crash_stack[65536];

int fault_was_write([[maybe_unused]] const void* context) {
#if defined(__x86_64__) || defined(__i386__)
  return (static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_ERR] & kPageFaultWrite) != 0;
#else
  return -1;
#endif
}

[[noreturn]] void on_signal(int host_signal, siginfo_t* info, void* context) {
  tov_diag_end_repeats_in_signal();  // a count pending belongs before the report
  tov_crash_fault fault{host_signal == SIGABRT ? kAbortNumber : host_signal, nullptr, -1};
  // Only a fault the kernel raised names an address; a signal sent by a process does not.
  if ((host_signal == SIGSEGV || host_signal == SIGBUS) && info->si_code > 0) {
    fault.address = info->si_addr;
    fault.write = fault_was_write(context);
  }
  _exit(g_crash_report ? g_crash_report(fault) : 128 + fault.signal_number);
}

}  // namespace

void tov_crash_install(tov_crash_report report) {
  g_crash_report = report;
  stack_t alt{};
  alt.ss_sp = g_crash_stack;
  alt.ss_size = sizeof g_crash_stack;
  sigaltstack(&alt, nullptr);
  struct sigaction sa {};
  sa.sa_sigaction = on_signal;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (int s : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE}) sigaction(s, &sa, nullptr);
}
