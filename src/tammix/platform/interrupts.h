// SPDX-License-Identifier: GPL-3.0-or-later
// What SIGINT, SIGTERM and SIGHUP do to tammix: a run cleans up as every
// program that writes does (interrupts/interrupts.h); a batch they end
// first ends its running conversion and waits for it, then dies of the
// same signal.
#pragma once

#include <sys/types.h>

#include "interrupts/interrupts.h"

// A batch: from now on those signals are passed on to the running
// conversion (none running: the batch dies of them at once), and
// interrupts_received answers the one that was.
void interrupts_pass_to_conversions();
// Forks a conversion with the signals held over the fork: the parent knows
// its child before a signal can come. The child starts with the defaults
// and the signals let go; it installs its own handling.
pid_t interrupts_fork_conversion();
// Waits for the child of interrupts_fork_conversion to end and reaps it;
// a signal that comes after that is no longer passed on. Returns waitpid's
// answer; *wait_status as waitpid gives it.
pid_t interrupts_wait_conversion(pid_t child, int* wait_status);
// The signal passed on to a conversion since interrupts_pass_to_conversions,
// 0 when none was.
int interrupts_received();
