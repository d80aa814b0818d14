// Start-up, the command loop and shutdown.
#pragma once
#include <cstdint>

// The date read at start-up, written back at exit.
extern uint16_t StartYear;
extern uint16_t StartMonth;
extern uint16_t StartDay;
extern bool Quit;

void SaveStartDate();
void RestoreStartDate();
// The full-screen program from start to end; the exit status it ends with:
// TerminalUnusableExitCode when the terminal was refused, otherwise
// SuccessExitCode. A run-time error or a signal ends the process on the spot.
int RunProgram();
