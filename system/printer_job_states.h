// What the spooler's words on a job or a queue mean for a print: whether its
// printer does not answer, and how a job stands when the watch looks at it.
// Pure decisions on the server's answers; no print server is needed.
#pragma once
#include <string>

// Whether Reasons (comma-separated keywords) holds one that starts with Prefix.
bool HasStateReason(const std::string& Reasons, const char* Prefix);

// True when a job's or a queue's state reasons and message say that its
// printer does not answer. Connecting counts only once a job has waited on
// it for the whole watch.
bool PrinterDoesNotAnswer(const std::string& Reasons, const std::string& Message, bool WaitedLong);

enum class JobFate { Going, Done, Failed };

// One look at a job, as Get-Job-Attributes gives it. State is the job-state
// enum (3 pending ... 9 completed); Documents -1 when the server did not say.
// WaitedLong: the watch is over, and a job still connecting to its printer
// has waited on it too long.
struct JobLook {
    int State;
    std::string Reasons;         // job-state-reasons
    std::string PrinterReasons;  // job-printer-state-reasons
    std::string Message;         // job-printer-state-message
    int Documents;
    bool WaitedLong;
};
JobFate JudgeJob(const JobLook& Look);
