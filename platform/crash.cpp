#include "platform/crash.h"

#include <signal.h>
#include <unistd.h>

#include <initializer_list>

namespace {

constexpr int kAbortNumber = 22;

tov_crash_report g_crash_report = nullptr;

alignas(16) char g_crash_stack[65536];

[[noreturn]] void on_signal(int host_signal) {
  const int s = host_signal == SIGABRT ? kAbortNumber : host_signal;
  if (g_crash_report) g_crash_report(s);
  _exit(128 + s);
}

}  // namespace

void tov_crash_install(tov_crash_report report) {
  g_crash_report = report;
  stack_t alt{};
  alt.ss_sp = g_crash_stack;
  alt.ss_size = sizeof g_crash_stack;
  sigaltstack(&alt, nullptr);
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sa.sa_flags = SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (int s : {SIGSEGV, SIGABRT, SIGFPE}) sigaction(s, &sa, nullptr);
}
