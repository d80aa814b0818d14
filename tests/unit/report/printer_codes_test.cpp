// Turning the printer-codes setting into bytes.
#include "report/printer_codes.h"

#include "console/run_time_error.h"
#include "report_fixture.h"

class PrinterCodes : public ReportTest {};

TEST_F(PrinterCodes, CodesBecomeBytes) {
    struct Case {
        std::string Codes, Bytes;
    };
    const Case Cases[] = {
        {"27,69", "\x1b\x45\r\n"},
        {"27, 69", "\x1b\x45\r\n"},
        {"27 ,69", "\x1b \x45\r\n"},
        {"27, ", "\x1b "},
        {"27,", "\x1b\r\n"},
        {"-1", "\xff\r\n"},
        {"255", "\xff\r\n"},  // the largest byte is still a code
        {"E,300,15", "E 300 \x0f\r\n"},
        {"27,18" + std::string(55, ' '), std::string("\x1b\x12 ")},
        {"", ""},
        {"$1B", "\x1b\r\n"},
        {"ESC,256", "ESC 256 \r\n"},
        {"0", std::string("\0\r\n", 3)},
        {"65563", "\x1b\r\n"},  // only the low 16 bits count
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Codes);
        ResetCapturedPrinter();
        SendPrinterCodes(C.Codes);
        EXPECT_EQ(CapturedPrinterBytes, C.Bytes);
    }
}

TEST_F(PrinterCodes, AnyBytesOfTheSettingsAreSafe) {
    std::string Codes;
    for (int I = 255; I > 0; --I) Codes += static_cast<char>(I == ',' || I == ' ' ? 'x' : I);
    SendPrinterCodes(Codes);
    EXPECT_EQ(CapturedPrinterBytes, Codes + " \r\n");
}

TEST_F(PrinterCodes, FailedSendEndsTheProgram) {
    CapturedPrinterFails = true;
    EXPECT_EXIT(SendPrinterCodes("27"), testing::ExitedWithCode(RunTimeErrorExitCode), "cannot write the printer");
    // What the print had written so far is never sent, and the user is told.
    CapturedPrinterBytes = "\r\n\r\n";
    EXPECT_EXIT(SendPrinterCodes("27"), testing::ExitedWithCode(RunTimeErrorExitCode),
                "the print under way was not sent to the printer");
}
