// The spooler's words on jobs and queues, read as a print needs them.
#include "system/printer_job_states.h"

#include <string_view>

// The job states of the printing protocol.
static constexpr int JobProcessing = 5, JobStopped = 6, JobCancelled = 7, JobAborted = 8, JobCompleted = 9;
// JudgeJob counts a held job as failed, since it does not print while it is held.
static constexpr int JobHeld = 4;

// Each keyword is compared from its own start, so Prefix never matches in the middle of one:
// "job-printing,timed-out-error" holds "timed-out" through its second keyword. Empty Reasons hold
// nothing.
bool HasStateReason(const std::string& Reasons, const char* Prefix) {
    std::string_view Rest = Reasons, Wanted = Prefix;
    while (!Rest.empty()) {
        std::size_t Comma = Rest.find(',');
        if (Rest.substr(0, Comma).starts_with(Wanted)) return true;
        if (Comma == std::string_view::npos) break;
        Rest.remove_prefix(Comma + 1);
    }
    return false;
}

bool PrinterDoesNotAnswer(const std::string& Reasons, const std::string& Message, bool WaitedLong) {
    // The words of the standard backends when the device cannot be reached.
    for (const char* Words : {"may not exist or is unavailable", "unreachable at this time", "not responding",
                              "Unable to locate printer"})
        if (Message.find(Words) != std::string::npos) return true;
    return HasStateReason(Reasons, "offline-report") || HasStateReason(Reasons, "timed-out") ||
           (WaitedLong && HasStateReason(Reasons, "connecting-to-device"));
}

// The failure signs are weighed before completion, so a completed job whose reasons include
// "document-unprintable" is still Failed. A document count of 0 fails the job, but -1 (not told)
// does not. An unanswering printer counts only while the job is processing; a pending job stays
// Going, even after a long wait, unless another sign fails it.
JobFate JudgeJob(const JobLook& Look) {
    const int State = Look.State;
    const bool Failed = State == JobStopped || State == JobCancelled || State == JobAborted || State == JobHeld ||
                        HasStateReason(Look.Reasons, "printer-stopped") ||
                        HasStateReason(Look.Reasons, "document-format-error") ||
                        HasStateReason(Look.Reasons, "document-unprintable") || Look.Documents == 0 ||
                        (State == JobProcessing && PrinterDoesNotAnswer(Look.PrinterReasons, Look.Message, Look.WaitedLong));
    if (Failed) return JobFate::Failed;
    return State == JobCompleted ? JobFate::Done : JobFate::Going;
}
