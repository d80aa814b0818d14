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
// Never returns: ends the process with exit code 0.
[[noreturn]] void RunProgram();
