// The run sequence: one whole run of the trial edition.
#pragma once

// Title screen, prologue, one action, end notice, and the closing waits.
// Readies the console itself, so nothing needs to come before it.
void run_trial();
