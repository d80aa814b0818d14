/*
 * Checks how the start of pregnancy is worked out from an LMP date, a conception date or both, and
 * what happens when the dates disagree or cannot be used. For the date check a test fills
 * CurrentPregnancy, fixes today with SetToday and queues a space to answer a window; only then
 * does it call CheckDateConsistency. The results are left in CurrentPregnancy, InstallExitKey, the
 * captured pages and, for unusable dates, the profile file. The last tests call
 * PregnancyStartIsUsable and EstimatePregnancyStart directly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "calendar/date_format.h"
#include "calendar/date_serial.h"
#include "calendar/date_style.h"
#include "system/system_date.h"
#include "console/terminal_headless.h"
#include "profile/installation.h"
#include "profile/pregnancy_record.h"
#include "profile/pregnancy_start.h"
#include "ui/interface_services.h"
#include "ui/settings.h"
#include "../test_files.h"
#include "test_services.h"
#include "window_pages.h"

// Fixture that starts each test with a reset terminal and fixed colours. It does not set
// CurrentPregnancy, InstallExitKey or today's date, so a test that depends on them must do so
// itself.
class PregnancyStart : public testing::Test {
protected:
    void SetUp() override {
        StartInterfaceServicesOnce();
        HeadlessReset();
        Settings.PrimaryColour = 31;
        Settings.SecondaryColour = 112;
    }
};

// A fresh profile with the given dates, an old basis and averaged date that
// show whether they were touched.
static void SetProfile(DateSerial Lmp, uint8_t Cycle, DateSerial Conception) {
    CurrentPregnancy = DefaultPregnancyRecord();
    SetRecordDate(CurrentPregnancy.LmpDate, Lmp);
    CurrentPregnancy.CycleLength = Cycle;
    SetRecordDate(CurrentPregnancy.ConceptionDate, Conception);
    // A case that stores no new basis or average must return 5 and 1985001; "neither date" is such
    // a case for both.
    CurrentPregnancy.StartBasis = 5;
    SetRecordDate(CurrentPregnancy.AveragedLmpDate, 1985001);
}

// Quiet shows no window, Warning shows one and lets the installation go on, Invalid shows the
// notice, clears InstallExitKey and saves the record.
enum Outcome { Quiet, Warning, Invalid };

TEST_F(PregnancyStart, DateCheckCases) {
    struct Case {
        const char* Name;
        DateSerial Lmp;
        uint8_t Cycle;
        DateSerial Conception, Today;
        // Start, Basis and Averaged are the values expected after the check; the dates and the
        // cycle above them are its input.
        DateSerial Start;
        uint8_t Basis;
        DateSerial Averaged;
        Outcome Result;
        const char* WarningDays;
    };
    const DateSerial Old = 1985001;
    // From the LMP the start is LMP plus cycle minus 14: 1 + 30 - 14 = 17. With both dates it is
    // the mean, rounded down, and the averaged LMP lies 14 days earlier: 17 and 20 give 18 and
    // then 4. A gap of 10 days passes quietly and 11 warns. Today may be 0 to 320 days after the
    // start, so 1991340 passes for 1991020 and 1991341 does not.
    const Case Cases[] = {
        {"LMP, 28-day cycle", 1991001, 28, 0, 1991063, 1991015, BasisLmp, Old, Quiet, ""},
        {"LMP, 30-day cycle", 1991001, 30, 0, 1991063, 1991017, BasisLmp, Old, Quiet, ""},
        {"LMP, 21-day cycle", 1991001, 21, 0, 1991063, 1991008, BasisLmp, Old, Quiet, ""},
        {"conception only", 0, 28, 1991020, 1991063, 1991020, BasisConception, Old, Quiet, ""},
        {"both, mean half-way", 1991001, 30, 1991020, 1991063, 1991018, BasisBoth, 1991004, Quiet, ""},
        {"both, 17 days apart", 1991001, 28, 1991032, 1991063, 1991023, BasisBoth, 1991009, Warning, "17"},
        {"neither date", 0, 28, 0, 1991063, 0, 5, Old, Invalid, ""},
        {"10 days apart", 1991001, 28, 1991025, 1991063, 1991020, BasisBoth, 1991006, Quiet, ""},
        {"11 days apart", 1991001, 28, 1991026, 1991063, 1991020, BasisBoth, 1991006, Warning, "11"},
        {"today is the start", 0, 28, 1991020, 1991020, 1991020, BasisConception, Old, Quiet, ""},
        {"320 days after", 0, 28, 1991020, 1991340, 1991020, BasisConception, Old, Quiet, ""},
        {"321 days after", 0, 28, 1991020, 1991341, 1991020, BasisConception, Old, Invalid, ""},
        {"a day before", 0, 28, 1991020, 1991019, 1991020, BasisConception, Old, Invalid, ""},
        {"both without a day index", 1920001, 28, 1920020, 1991063, 0, BasisBoth, 0, Invalid, ""},
        {"LMP in December 2030", 2030354, 28, 0, 2031015, 2031003, BasisLmp, Old, Quiet, ""},
    };
    for (const Case& C : Cases) {
        TempDirectory Dir;
        LoadPregnancyRecord();  // an empty kivora.dat to save into
        HeadlessReset();
        // One key is enough, as a case shows at most one window; a quiet case leaves it unread and
        // the next reset discards it.
        HeadlessKeys(" ");
        SetProfile(C.Lmp, C.Cycle, C.Conception);
        SetToday(C.Today);
        // Not zero, so the zero set for unusable dates can be told from a value left alone.
        InstallExitKey = 1;

        CheckDateConsistency();

        EXPECT_EQ(RecordDate(CurrentPregnancy.PregnancyStart), C.Start) << C.Name;
        EXPECT_EQ(CurrentPregnancy.StartBasis, C.Basis) << C.Name;
        EXPECT_EQ(RecordDate(CurrentPregnancy.AveragedLmpDate), C.Averaged) << C.Name;
        std::vector<int> Notices = PagesWithTitle("Problem: Invalid Dates", 56, 13);
        std::vector<int> Warnings = PagesWithTitle("[ WARNING: Dates Seem Incongruent ]", 69, 16);
        EXPECT_EQ(Notices.size(), C.Result == Invalid ? 1u : 0u) << C.Name;
        EXPECT_EQ(Warnings.size(), C.Result == Warning ? 1u : 0u) << C.Name;
        EXPECT_EQ(HeadlessWaitPages.size(), C.Result == Quiet ? 0u : 1u) << C.Name;
        // A failed expectation does not stop the loop, so the list is tested again before its
        // first entry is used.
        if (C.Result == Warning && !Warnings.empty()) {
            std::string First = std::string("There is a ") + C.WarningDays + " day difference";
            EXPECT_EQ(WindowRowText(HeadlessWaitPages[Warnings[0]], 69, 16, 1, static_cast<int>(First.size())), First)
                << C.Name;
        }
        // Only unusable dates end the installation, and they are saved at once.
        EXPECT_EQ(InstallExitKey, C.Result == Invalid ? 0 : 1) << C.Name;
        // Loading left an empty file, so a size of 0 shows that nothing was saved.
        std::string Saved = ReadFileBytes(PregnancyFileName);
        if (C.Result == Invalid) {
            ASSERT_EQ(Saved.size(), 152u) << C.Name;
            EXPECT_EQ(std::memcmp(Saved.data(), &CurrentPregnancy, 152), 0) << C.Name;
        } else {
            EXPECT_EQ(Saved.size(), 0u) << C.Name;
        }
    }
}

TEST_F(PregnancyStart, InvalidDatesNoticeText) {
    TempDirectory Dir;
    // Loading in the empty directory resets CurrentPregnancy to a profile without dates, which
    // brings up the notice. The check then saves, so the file has to exist.
    LoadPregnancyRecord();
    SetToday(1991063);
    HeadlessKeys(" ");
    CheckDateConsistency();
    ASSERT_EQ(HeadlessWaitPages.size(), 1u);
    ExpectWindowLines(HeadlessWaitPages[0], 56, 13,
                      {
                          "Kivora needs an accurate basis for determining when",
                          "your pregnancy began.  Hence, you must supply either",
                          "the date your last menstrual period started or the date",
                          "of conception. Dates should be as exact as possible.",
                          "",
                          "When LMP and conception dates are both given, Kivora",
                          "averages them; the mean tends to be more valid than",
                          "either date by itself.  Otherwise, we utilize the",
                          "single date you provide.",
                          "",
                          "Please review your records and determine the LMP date,",
                          "conception date, or both.  Then select (I)nstall again",
                          "and record one or both of them.",
                      },
                      "notice");
    EXPECT_TRUE(HeadlessScriptEmpty());
}

TEST_F(PregnancyStart, IncongruentDatesWarningText) {
    // 62 days are 8 weeks and 6 days, 31 + 14 = 45 days are 6 weeks and 3 days, and the two ages
    // differ by the 17 of the first line. The check saves only unusable dates, so no directory is
    // prepared here.
    SetProfile(1991001, 28, 1991032);
    SetToday(1991063);
    InstallExitKey = 1;
    HeadlessKeys(" ");
    CheckDateConsistency();
    ASSERT_EQ(HeadlessWaitPages.size(), 1u);
    // From the LMP: 62 days today; from conception: 31 days plus 14.
    ExpectWindowLines(HeadlessWaitPages[0], 69, 16,
                      {
                          "There is a 17 day difference between the age of your baby calcu-",
                          "lated from the LMP date, and the date you gave for conception.  This",
                          "probably means one of those dates is wrong.  If either date is",
                          "DEFINITELY wrong, reports will be more accurate if the bad date is",
                          "deleted; if not, Kivora will average them.  We recommend showing this",
                          "notice to your doctor and asking if (s)he can tell whether either",
                          "date should be erased. To print this message, hold down the shift key",
                          "and press the one marked PrtSc or PrintScreen.",
                          "",
                          "Your last menstrual period began 01/01/91.  Your average cycle",
                          "was specified as 28 days, so conception would be estimated",
                          "on 01/15/91.  Based on your LMP, baby`s gestational age would be",
                          "8 weeks, 6 days on 03/04/91.",
                          "",
                          "You indicated conception took place on 02/01/91.  Based on that date,",
                          "gestational age is 6 weeks, 3 days on 03/04/91.",
                      },
                      "warning");
    EXPECT_EQ(InstallExitKey, 1);
}

TEST_F(PregnancyStart, StartsThatAreNoDateAreNeverUsable) {
    SetToday(2000001);
    UseLongDateStyle();
    // Day 0 does not exist and 1991 has no day 366; the others are zero, negative or far beyond a
    // seven-digit date.
    for (DateSerial Start : {0.0, -5.0, 1991000.0, 1991366.0, 99999999.0, 1e300})
        EXPECT_FALSE(PregnancyStartIsUsable(Start)) << Start;
    EXPECT_EQ(SerialToDateText(1991015), "01/15/91");  // the short style stays selected
    // Day 300 of 1999 is 66 days before the 1 January 2000 set as today, well inside the 320.
    EXPECT_TRUE(PregnancyStartIsUsable(1999300));
}

TEST_F(PregnancyStart, EstimatesTestTheEstimateNotTheDate) {
    PregnancyRecord Record = DefaultPregnancyRecord();
    SetRecordDate(Record.LmpDate, 9999365);  // valid, but its estimate runs past the last year
    Record.CycleLength = 42;
    SetRecordDate(Record.ConceptionDate, 1991020);
    EXPECT_EQ(EstimatePregnancyStart(Record, BasisLmp), 0);
    // This estimate lies 14 days before the stored conception date, 20 - 14 = 6, unlike the start
    // that CheckDateConsistency stores. With both dates asked for, the LMP side yields nothing and
    // the conception estimate stands alone.
    EXPECT_EQ(EstimatePregnancyStart(Record, BasisConception), 1991006);
    EXPECT_EQ(EstimatePregnancyStart(Record, BasisBoth), 1991006);
    EXPECT_EQ(EstimatePregnancyStart(Record, 3), 0);
}
