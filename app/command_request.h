// What the command line asks for, read from the arguments alone: no file, no
// terminal, no output. The commands and the options are rows of two tables
// in command_request.cpp; a new command or option is a new row there (and a
// field here for what it carries).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/install_command.h"
#include "app/schedule_command.h"

struct CommandRequest {
    std::string Command;                   // empty: the full-screen program
    std::vector<std::string> Directories;  // -C, in the order given
    std::optional<std::string> Date;       // --date, unchecked
    bool Help = false;
    bool Version = false;
    InstallAnswers Answers;                // install's options, each checked as its field would
    ScheduleRequest Care;                  // --schedule, --rhesus-negative, --remind
    std::vector<int32_t> WhenDays;         // when's arguments, in days since the LMP-equivalent date
    std::string Problem;                   // the first usage error; empty: none
};

// Reads Arguments[1] to Arguments[ArgumentCount - 1]. Options may come before
// or after the command, "--" ends them; every problem is noted, the first
// one kept in Problem.
CommandRequest ReadCommandRequest(int ArgumentCount, const char* const* Arguments);
