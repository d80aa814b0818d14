// The printer of the unit tests: bytes are captured in memory.
#pragma once
#include <cstdint>
#include <string>

#include "system/printer.h"

extern std::string CapturedPrinterBytes;  // bytes of the pending job
extern std::string SubmittedPrinterJobs;  // bytes of every submitted job, in order
extern int SubmittedPrinterJobCount;
extern uint8_t CapturedPrinterStatus;     // what ReadPrinterStatus answers
extern int PrinterStatusTestCount;        // how often ReadPrinterStatus was asked
extern bool CapturedPrinterFails;         // makes every write fail
extern bool CapturedCodesInUse;           // what SetPrinterCodesInUse was told last
extern bool CapturedJobGoesWrong;         // makes the watch of a submitted job find trouble
extern int CapturedJobLooksGoing;         // looks at which a watched job is still being printed
extern bool CapturedJobCancelled;         // the watch cancelled its job
extern void (*CapturedWatchLook)();       // called at each look that finds the job still printing
extern int WatchedPrinterJobCount;        // how often a submitted job was watched
extern PrinterSetup CapturedPrinterSetup; // what DescribePrinterSetup answers
void ResetCapturedPrinter();
