// Plain parameterised terminal strings, filled in without the terminal library.
#include "console/terminal_parameters.h"

#include <charconv>
#include <cstddef>

bool FillPlainParameters(const char* String, int ParameterCount, int First, int Second, std::string& Out) {
    if (String == nullptr) return false;
    int Parameters[2] = {First, Second};
    // Filled in here first; a string too long for it is the library's too.
    char Filled[64];
    char* const FilledEnd = Filled + sizeof Filled;
    constexpr int NumberRoom = 12;  // the longest int in decimal, with its sign
    char* To = Filled;
    for (const char* At = String; *At; ++At) {
        if (FilledEnd - To < NumberRoom) return false;
        if (*At == '$' && At[1] == '<') return false;  // padding: the library's
        if (*At != '%') {
            *To++ = *At;
            continue;
        }
        ++At;
        if (*At == '%') {
            *To++ = '%';
        } else if (*At == 'i') {
            ++Parameters[0];
            ++Parameters[1];
        } else if (At[0] == 'p' && At[1] >= '1' && At[1] <= '2' && At[1] - '0' <= ParameterCount && At[2] == '%' &&
                   At[3] == 'd') {
            To = std::to_chars(To, FilledEnd, Parameters[At[1] - '1']).ptr;
            At += 3;
        } else {
            return false;
        }
    }
    Out.append(Filled, static_cast<std::size_t>(To - Filled));
    return true;
}
