// Where the program runs: its working directory, and a file name in it as a
// full path, for messages that must say exactly which file was meant.
#pragma once
#include <string>
#include <string_view>

// Makes Directory the working directory; false with Error set when it cannot
// be entered.
bool ChangeWorkingDirectory(const std::string& Directory, int& Error);
// Makes Directory, and each directory above it that is missing, for this user
// alone (0700), as a place for private files; true when it is there
// afterwards (made or found), false with Error set otherwise.
bool MakePrivateDirectory(const std::string& Directory, int& Error);
// Name in the working directory as a full path ("/home/ann/notes/kivora.dat");
// Name itself when the working directory cannot be named.
std::string PathInWorkingDirectory(std::string_view Name);
