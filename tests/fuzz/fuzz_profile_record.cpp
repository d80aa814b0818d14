// kivora.dat of any content, followed by everything that reads the profile:
// the start check, the date checks of the installation, the report figures and
// both report bodies, into the headless page and the captured printer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "calendar/date_style.h"
#include "system/printer_capture.h"
#include "system/system_date.h"
#include "console/terminal_headless.h"
#include "profile/pregnancy_record.h"
#include "profile/pregnancy_start.h"
#include "report/report_body.h"
#include "report/report_device.h"
#include "report/report_figures.h"
#include "ui/interface_services.h"
#include "tests/support/temporary_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
    static bool Started = false;
    if (!Started) {
        // For the whole run: the fuzzer never returns to remove it.
        const std::string Directory = MakeTemporaryDirectory("kivora-fuzz-");
        if (Directory.empty() || chdir(Directory.c_str()) != 0) std::abort();
        StartInterfaceServices();
        Started = true;
    }
    // The first two bytes choose today's date within the program's years.
    uint16_t Year = static_cast<uint16_t>(1980 + (Size > 0 ? Data[0] % 120 : 11));
    uint16_t Day = static_cast<uint16_t>(1 + (Size > 1 ? Data[1] % 28 : 3));
    SetSystemDate(Year, 1 + Day % 12, Day);
    FILE* File = std::fopen(PregnancyFileName, "wb");
    if (!File) std::abort();
    std::fwrite(Data, 1, Size, File);
    std::fclose(File);

    HeadlessReset();
    ResetCapturedPrinter();
    LoadPregnancyRecord();
    ResolvePregnancyStart(CurrentPregnancy);
    CheckDateConsistency();
    HeadlessReset();
    PregnancyStartIsUsable(RecordDate(CurrentPregnancy.PregnancyStart));
    for (bool ToScreen : {true, false}) {
        HeadlessReset();
        ReportAborted = false;
        ComputeReportFigures(CurrentPregnancy);
        UseLongDateStyle();
        OpenReportDevice(ToScreen);
        Margin = ToScreen ? 1 : static_cast<int16_t>(Size > 2 ? Data[2] % 20 : 1);
        WriteReportBody(CurrentPregnancy, ToScreen);
        CloseReportDevice();
    }
    return 0;
}
