// The printer of the unit tests: bytes are captured in memory.
#pragma once
#include <cstdint>
#include <string>

extern std::string CapturedPrinterBytes;  // bytes of the pending job
extern std::string SubmittedPrinterJobs;  // bytes of every submitted job, in order
extern int SubmittedPrinterJobCount;
extern uint8_t CapturedPrinterStatus;     // what ReadPrinterStatus answers
extern bool CapturedPrinterFails;         // makes every write fail
void ResetCapturedPrinter();
