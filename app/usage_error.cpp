/*
 * Prints the two-line message and returns UsageExitCode; ending the process is left to the caller.
 */
#include "app/usage_error.h"

#include <cstdio>

#include "system/exit_statuses.h"

int UsageError(const std::string& Problem) {
    std::fprintf(stderr, "kivora: %s\nTry 'kivora --help'.\n", Problem.c_str());
    return UsageExitCode;
}
