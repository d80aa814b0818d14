// Turning the printer-codes setting into bytes for the printer port.
#include "report/printer_codes.h"

#include <cerrno>
#include <cstdint>
#include <string>

#include "system/number_text.h"
#include "console/run_time_error.h"
#include "report/report_device.h"

static void SendVerified(std::string_view Bytes) {
    if (!WriteCodesToPrinterPort(Bytes)) RunTimeError("write", "the printer", errno);
}

static bool IsSeparator(char C) { return C == ' ' || C == ','; }

void SendPrinterCodes(std::string_view Codes) {
    std::string_view Rest = Codes;
    std::string_view Token;
    while (!Rest.empty()) {
        std::size_t First = Rest.find_first_not_of(' ');
        Rest.remove_prefix(First == std::string_view::npos ? Rest.size() : First);
        // The token runs up to and including the first separator; blanks
        // that used up the list leave an empty token.
        std::size_t End = 0;
        while (End < Rest.size() && !IsSeparator(Rest[End])) ++End;
        Token = Rest.substr(0, End);
        Rest.remove_prefix(End < Rest.size() ? End + 1 : End);

        int32_t Value = 0;
        int ErrorPosition = 0;
        bool IsNumber = ParseWholeNumber(Token, Value, ErrorPosition);
        int16_t Code = static_cast<int16_t>(static_cast<uint16_t>(Value));
        if (IsNumber && Code < 256) {
            char Byte = static_cast<char>(static_cast<uint8_t>(Code));
            SendVerified(std::string_view(&Byte, 1));
        } else {
            SendVerified(std::string(Token) + " ");
        }
    }
    if (!Token.empty()) SendVerified("\r\n");
}

bool PrinterCodesGiven(std::string_view Codes) { return Codes.find_first_not_of(' ') != std::string_view::npos; }
