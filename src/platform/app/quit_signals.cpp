#include "platform/app/quit_signals.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace sbs {

namespace {

volatile std::sig_atomic_t receivedSignal = 0;

// Async-signal-safe: one store to a sig_atomic_t.
extern "C" void noteQuitSignal(int signal) { receivedSignal = signal; }

}  // namespace

void installQuitSignals() {
  struct sigaction action {};
  action.sa_handler = noteQuitSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND: the next one takes the default action. SA_RESTART: a read or a wait under way
  // goes on; the loop looks at the note between frames.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  for (const int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &action, nullptr);
}

int quitSignal() { return receivedSignal; }

}  // namespace sbs
