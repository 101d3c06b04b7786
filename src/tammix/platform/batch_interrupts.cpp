// SPDX-License-Identifier: GPL-3.0-or-later
// The batch's handler calls only kill and what interrupts_end_by calls.
#include "tammix/platform/interrupts.h"

#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {

volatile sig_atomic_t conversion_pid = 0;
volatile sig_atomic_t received_signal = 0;

void on_batch_signal(int signal)
{
    pid_t child = conversion_pid;
    if (child <= 0) {
        interrupts_end_by(signal);
    }
    received_signal = signal;
    kill(child, signal);
}

}  // namespace

void interrupts_pass_to_conversions()
{
    interrupts_handle(on_batch_signal);
}

pid_t interrupts_fork_conversion()
{
    const pid_t batch = getpid();
    interrupts_hold();
    pid_t child = fork();
    if (child == 0) {
        conversion_pid = 0;
        received_signal = 0;
        interrupts_clean_up_run("tammix");
#ifdef __linux__
        // A batch ended by a signal it cannot catch (SIGKILL) still ends its
        // conversion, which then cleans up as for any other signal.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) == 0 && getppid() != batch) {
            raise(SIGTERM);
        }
#endif
    } else if (child > 0) {
        conversion_pid = child;
    }
    interrupts_let_go();
    return child;
}

pid_t interrupts_wait_conversion(pid_t child, int* wait_status)
{
    // Waited for without being reaped, so that the pid signals are passed
    // to stays this child's until it is no longer used.
    siginfo_t info;
    while (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    interrupts_hold();
    conversion_pid = 0;
    pid_t got;
    do {
        got = waitpid(child, wait_status, 0);
    } while (got < 0 && errno == EINTR);
    const int error = errno;
    interrupts_let_go();
    errno = error;
    return got;
}

int interrupts_received()
{
    return received_signal;
}
