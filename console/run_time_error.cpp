#include "console/run_time_error.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/terminal_backend.h"
#include "system/file_errors.h"
#include "system/printer.h"
#include "system/working_directory.h"

bool RunTimeErrorFullPaths = true;

static bool IsBareFileName(std::string_view Target) {
    return !Target.empty() && Target.find_first_of(" /") == std::string_view::npos;
}

void RunTimeError(std::string_view Operation, std::string_view Target, int ErrorNumber, std::string_view Advice) {
    BackendStop(false);
    const char* Reason = FileErrorText(ErrorNumber);
    std::string Name = RunTimeErrorFullPaths && IsBareFileName(Target) ? PathInWorkingDirectory(Target)
                                                                       : std::string(Target);
    std::string Line = "kivora: run-time error: cannot " + std::string(Operation) + " " + Name + ": " +
                       Reason + "\n";
    if (!Advice.empty()) Line += "kivora: " + std::string(Advice) + "\n";
    // The process ends here, so a print still being written is never sent;
    // half a report on paper would be worse than none, but the user is told.
    if (PrinterJobUnsubmitted()) Line += "kivora: the print under way was not sent to the printer\n";
    std::fputs(Line.c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(RunTimeErrorExitCode);
}
