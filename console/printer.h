// The printer: one print job on the computer's default queue, fed by both the
// report channel and the direct printer port. The job is opened by the first
// byte written and submitted by SubmitPrinterJob.
#pragma once
#include <cstddef>
#include <cstdint>

// Status byte as a PC printer port reports it.
inline constexpr uint8_t PrinterTimeOut = 0x01;
inline constexpr uint8_t PrinterIoError = 0x08;
inline constexpr uint8_t PrinterOutOfPaper = 0x20;

// Answers within about a second even when no print server runs.
uint8_t ReadPrinterStatus();
// Appends bytes to the pending job. False (with errno set) when it fails.
bool WriteToPrinter(const void* Bytes, std::size_t Count);
// Submits the pending job, if any. False (with errno set) when it fails.
bool SubmitPrinterJob();
