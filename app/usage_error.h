// A usage error, said the one way every command says it: the problem on one
// line of standard error, then the pointer to --help.
#pragma once
#include <string>

// Writes "kivora: Problem" and "Try 'kivora --help'." to standard error and
// gives the exit status of wrong arguments.
int UsageError(const std::string& Problem);
