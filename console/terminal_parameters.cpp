// Plain parameterised terminal strings, filled in without the terminal library.
#include "console/terminal_parameters.h"

#include <charconv>
#include <cstddef>
#include <cstring>

bool FillPlainParameters(const char* String, int ParameterCount, int First, int Second, std::string& Out) {
    if (String == nullptr) return false;
    int Parameters[2] = {First, Second};
    const std::size_t Start = Out.size();
    for (const char* At = String;;) {
        // The literal bytes up to the next '%' or '$' go out as they are.
        std::size_t Literal = std::strcspn(At, "%$");
        Out.append(At, Literal);
        At += Literal;
        if (*At == '$') {
            if (At[1] == '<') break;  // padding: the library's
            Out += *At++;
            continue;
        }
        if (*At == 0) return true;
        if (At[1] == '%') {
            Out += '%';
            At += 2;
        } else if (At[1] == 'i') {
            ++Parameters[0];
            ++Parameters[1];
            At += 2;
        } else if (At[1] == 'p' && At[2] >= '1' && At[2] <= '2' && At[2] - '0' <= ParameterCount && At[3] == '%' &&
                   At[4] == 'd') {
            char Digits[16];
            auto Result = std::to_chars(Digits, Digits + sizeof Digits, Parameters[At[2] - '1']);
            Out.append(Digits, static_cast<std::size_t>(Result.ptr - Digits));
            At += 5;
        } else {
            break;
        }
    }
    Out.resize(Start);
    return false;
}
