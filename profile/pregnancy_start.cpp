// Deriving the estimated day of conception from the profile's dates, judging
// whether a report can be made from it, and the date check that ends the
// profile part of the installation.
#include "profile/pregnancy_start.h"

#include <cmath>
#include <string>

#include "calendar/date_format.h"
#include "calendar/date_style.h"
#include "calendar/real48.h"
#include "console/cell_screen.h"
#include "profile/gestational_age.h"
#include "profile/install_exit_key.h"
#include "ui/key_waits.h"
#include "ui/message_window.h"

// The LMP-equivalent date is the first day of a standard 28-day cycle.
static constexpr int16_t StandardCycleDays = 28;
// The longest span after conception that a report describes.
static constexpr double UsableDays = PregnancyUsableDays;
// LMP-equivalent dates further apart than this are questioned.
static constexpr double IncongruentDays = 10;

static const char* const InvalidDatesLines[13] = {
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
};

// The fixed lines of the warning; the lines with figures are built below.
static const char* const IncongruentDatesLines[7] = {
    "lated from the LMP date, and the date you gave for conception.  This",
    "probably means one of those dates is wrong.  If either date is",
    "DEFINITELY wrong, reports will be more accurate if the bad date is",
    "deleted; if not, Kivora will average them.  We recommend showing this",
    "notice to your doctor and asking if (s)he can tell whether either",
    "date should be erased. To print this message, hold down the shift key",
    "and press the one marked PrtSc or PrintScreen.",
};

DateSerial EstimatePregnancyStart(PregnancyRecord Record, uint8_t Basis) {
    if (Basis == BasisLmp) {
        DateSerial Lmp = RecordDate(Record.LmpDate);
        if (!IsValidSerial(Lmp)) return 0;
        return AddDays(Lmp, static_cast<int16_t>(Record.CycleLength - StandardCycleDays));
    }
    if (Basis == BasisConception) {
        DateSerial Conception = RecordDate(Record.ConceptionDate);
        if (!IsValidSerial(Conception)) return 0;
        return AddDays(Conception, -DaysLmpToConception);
    }
    if (Basis == BasisBoth) {
        // The mean of the two estimates, taken over their day indices. An
        // estimate without a day index adds its marker as it is; when both
        // lack one the mean is the marker, which gives no date.
        double Sum = 0;
        int Count = 0;
        for (uint8_t Single : {BasisLmp, BasisConception}) {
            DateSerial Estimate = EstimatePregnancyStart(Record, Single);
            if (IsValidSerial(Estimate)) {
                Sum += SerialToDayIndex(Estimate);
                ++Count;
            }
        }
        if (Count == 0) return 0;
        return DayIndexToSerial(static_cast<int16_t>(Round(Sum / Count)));
    }
    return 0;
}

bool ResolvePregnancyStart(PregnancyRecord& Record) {
    bool HaveLmp = IsValidSerial(RecordDate(Record.LmpDate));
    bool HaveConception = IsValidSerial(RecordDate(Record.ConceptionDate));
    if (HaveLmp && HaveConception) {
        DateSerial Averaged = EstimatePregnancyStart(Record, BasisBoth);
        SetRecordDate(Record.AveragedLmpDate, Averaged);
        SetRecordDate(Record.PregnancyStart, AddDays(Averaged, DaysLmpToConception));
        Record.StartBasis = BasisBoth;
        return true;
    }
    if (HaveConception) {
        Record.PregnancyStart = Record.ConceptionDate;
        Record.StartBasis = BasisConception;
        return true;
    }
    if (HaveLmp) {
        SetRecordDate(Record.PregnancyStart,
                      AddDays(EstimatePregnancyStart(Record, BasisLmp), DaysLmpToConception));
        Record.StartBasis = BasisLmp;
        return true;
    }
    SetRecordDate(Record.PregnancyStart, 0);
    return false;
}

bool PregnancyStartIsUsable(DateSerial Start) {
    UseShortDateStyle();
    // A start that is no date (a profile never installed, a damaged file, a
    // mean without a day index) can never be counted from.
    if (!IsValidSerial(Start)) return false;
    double Elapsed = DaysBetween(TodaySerial(), Start);
    return Elapsed >= 0 && Elapsed <= UsableDays;
}

static std::string Decimal(int32_t Value) { return std::to_string(Value); }

static void ShowInvalidDatesNotice() {
    OpenMessageWindow(56, 13, 0, 15, "Problem: Invalid Dates");
    for (const char* Line : InvalidDatesLines) WriteLine(Line);
    WaitForKey();
}

static void ShowIncongruentDatesWarning(const PregnancyRecord& Record, double Difference) {
    DateSerial Today = TodaySerial();
    DateSerial FromLmp = EstimatePregnancyStart(Record, BasisLmp);
    DateSerial Conception = RecordDate(Record.ConceptionDate);

    DateSerial LmpEquivalent = FromLmp;
    DateSerial NoStart = 0;
    int16_t LmpWeeks, LmpDays;
    GestationalAge(Today, LmpEquivalent, NoStart, LmpWeeks, LmpDays);
    DateSerial NoLmpEquivalent = 0;
    DateSerial ConceptionStart = Conception;
    int16_t ConceptionWeeks, ConceptionDays;
    GestationalAge(Today, NoLmpEquivalent, ConceptionStart, ConceptionWeeks, ConceptionDays);

    UseShortDateStyle();
    OpenMessageWindow(69, 16, 0, 15, "[ WARNING: Dates Seem Incongruent ]");
    WriteLine("There is a " + RealToText(Difference, 0) + " day difference between the age of your baby calcu-");
    for (const char* Line : IncongruentDatesLines) WriteLine(Line);
    WriteLine();
    WriteLine("Your last menstrual period began " + SerialToDateText(RecordDate(Record.LmpDate)) +
              ".  Your average cycle");
    WriteLine("was specified as " + Decimal(Record.CycleLength) + " days, so conception would be estimated");
    WriteLine("on " + SerialToDateText(AddDays(FromLmp, DaysLmpToConception)) +
              ".  Based on your LMP, baby`s gestational age would be");
    WriteLine(Decimal(LmpWeeks) + " weeks, " + Decimal(LmpDays) + " days on " + TodayText() + ".");
    WriteLine();
    WriteLine("You indicated conception took place on " + SerialToDateText(Conception) + ".  Based on that date,");
    WriteLine("gestational age is " + Decimal(ConceptionWeeks) + " weeks, " + Decimal(ConceptionDays) + " days on " +
              TodayText() + ".");
    WaitForKey();
}

double IncongruentDatesDays(const PregnancyRecord& Record) {
    if (Record.StartBasis != BasisBoth) return 0;
    double Difference = std::fabs(
        DaysBetween(EstimatePregnancyStart(Record, BasisConception), EstimatePregnancyStart(Record, BasisLmp)));
    return Difference > IncongruentDays ? Difference : 0;
}

bool CheckDateConsistency() {
    bool Resolved = ResolvePregnancyStart(CurrentPregnancy);
    if (!Resolved || !PregnancyStartIsUsable(RecordDate(CurrentPregnancy.PregnancyStart))) {
        ShowInvalidDatesNotice();
        SavePregnancyRecord(CurrentPregnancy);
        InstallExitKey = 0;
        return false;
    }
    double Difference = IncongruentDatesDays(CurrentPregnancy);
    if (Difference > 0) ShowIncongruentDatesWarning(CurrentPregnancy, Difference);
    return true;
}
