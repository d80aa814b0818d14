#include "console/run_time_error.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/terminal_backend.h"
#include "system/working_directory.h"

bool RunTimeErrorFullPaths = false;

static bool IsBareFileName(std::string_view Target) {
    return !Target.empty() && Target.find_first_of(" /") == std::string_view::npos;
}

void RunTimeError(std::string_view Operation, std::string_view Target, int ErrorNumber) {
    BackendStop(false);
    const char* Reason = ErrorNumber == NotARegularFileError ? "not a regular file"
                         : ErrorNumber                        ? std::strerror(ErrorNumber)
                                                              : "failed";
    std::string Name = RunTimeErrorFullPaths && IsBareFileName(Target) ? PathInWorkingDirectory(Target)
                                                                       : std::string(Target);
    std::string Line = "kivora: run-time error: cannot " + std::string(Operation) + " " + Name + ": " +
                       Reason + "\n";
    std::fputs(Line.c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(RunTimeErrorExitCode);
}
