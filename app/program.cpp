// The program's spine: start-up in a fixed order, the command loop driven by
// the main menu, and the orderly exit that puts today's date back.
#include "app/program.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "app/help_screens.h"
#include "app/main_menu.h"
#include "app/set_today.h"
#include "console/cell_screen.h"
#include "console/keyboard.h"
#include "system/exit_statuses.h"
#include "system/file_leftovers.h"
#include "system/printer.h"
#include "console/run_time_error.h"
#include "system/system_date.h"
#include "console/terminal_backend.h"
#include "profile/installation.h"
#include "profile/pregnancy_record.h"
#include "profile/pregnancy_start.h"
#include "report/produce_report.h"
#include "report/report_device.h"
#include "ui/interface_services.h"
#include "ui/key_waits.h"
#include "ui/settings.h"

uint16_t StartYear = 0;
uint16_t StartMonth = 0;
uint16_t StartDay = 0;
bool Quit = false;

void SaveStartDate() {
    uint16_t DayOfWeek;
    GetSystemDate(StartYear, StartMonth, StartDay, DayOfWeek);
}

void RestoreStartDate() { SetSystemDate(StartYear, StartMonth, StartDay); }

static void StartProfile() {
    SaveStartDate();
    LoadPregnancyRecord();
}

// What killed saves left beside either file, in one pass over the directory.
static void RemoveLeftovers() { RemoveLeftoverTemporaryFiles({SettingsFileName, PregnancyFileName}); }

static void RunCommand(uint8_t Key) {
    switch (Key) {
    case 'T':
        SetTodaysDate();
        break;
    case 'V':
    case 'P':
        if (PregnancyStartIsUsable(RecordDate(CurrentPregnancy.PregnancyStart)))
            ProduceReport(CurrentPregnancy, Key == 'V');
        else
            ShowCannotDetermineNotice();
        break;
    case 'I':
        RunInstallation();
        break;
    case 'E':
        Quit = true;
        break;
    default:
        ShowHelp();
        ShowCursor();
        break;
    }
}

int RunProgram() {
    if (!BackendStart()) return TerminalUnusableExitCode;
    ResetCellScreen();
    StartPrinterPort();
    StartInterfaceServices();
    StartProfile();
    // Nothing is saved before the first key, so the sweep waits until the
    // main menu is on the screen.
    RunOnceThePageIsShown(RemoveLeftovers);

    Quit = false;
    while (!Quit) {
        ReportAborted = false;
        RunCommand(MainMenu());
    }

    RestoreStartDate();
    ClearWindow();
    WriteLine();
    WriteLine("Thank you for using Kivora.");
    WriteLine();
    // A print job still pending goes to the spooler before the program ends.
    if (!SubmitPrinterJob()) RunTimeError("print to", "the printer", errno);
    BackendStop(true);
    // Settings the start-up could not take are named once the terminal is the shell's again.
    std::fputs(SettingsNotReadNotice().c_str(), stderr);
    return SuccessExitCode;
}
