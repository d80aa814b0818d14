// Reading the dating options, checking how they combine, and turning them
// into the profile's pregnancy start; a scan beside an LMP date is weighed
// by the redating limits, and the line printed says what was decided.
#include "app/install_dating.h"

#include "calendar/iso_date.h"
#include "calendar/weeks_and_days.h"
#include "profile/gestational_age.h"
#include "profile/pregnancy_dating.h"
#include "profile/pregnancy_start.h"

// Options arrive one at a time through ReadDatingAnswer, which judges a single value by itself;
// DatingCombinationProblem then judges the set, and ApplyDatingAnswers turns it into a start
// stored in the record. That order is needed, because ApplyDatingAnswers reads EmbryoDays and
// ScanAgeDays without testing them and relies on the combination check for their presence. A due
// date or a transfer goes straight to StoreCareStart, while a scan is first weighed against the
// record's LMP date when that is valid. An unset optional means that the option was not given.
bool IsDatingOption(std::string_view Name) {
    for (const DatingOption& Option : DatingOptions)
        if (Name == Option.Name) return true;
    return false;
}

// Value is written only on success. The year test stands after ReadIsoDate in the same condition,
// so Year is read only once it has been filled in.
bool ReadAnswerDay(std::string_view Text, DateSerial& Value) {
    int Year, Month, Day;
    if (!ReadIsoDate(Text, Year, Month, Day) || Year < 1900 || Year > 2099) return false;
    Value = IsoDateSerial(Year, Month, Day);
    return true;
}

// Millimetres as digits with at most two decimals ("45", "45.5").
static bool ReadMillimetres(std::string_view Text, double& Value) {
    // Without a point, find gives npos and substr(0, npos) takes the whole text: "45" becomes
    // Whole "45" with an empty Fraction.
    const std::size_t Point = Text.find('.');
    const std::string_view Whole = Text.substr(0, Point);
    const std::string_view Fraction = Point == std::string_view::npos ? "" : Text.substr(Point + 1);
    // Digits are needed on both sides of a point, so ".5" and "45." are refused. A second point
    // lands in Fraction and fails there, by length in "4.5.1" or by the digit test in "4.5.".
    if (Whole.empty() || Whole.size() > 3 || Fraction.size() > 2 || (Point != std::string_view::npos && Fraction.empty()))
        return false;
    // Scale is the worth of the next decimal. "45.25" runs 4, 45, then adds 2 x 0.1 and 5 x 0.01.
    double Number = 0, Scale = 1;
    for (char Char : Whole) {
        if (Char < '0' || Char > '9') return false;
        Number = Number * 10 + (Char - '0');
    }
    for (char Char : Fraction) {
        if (Char < '0' || Char > '9') return false;
        Scale /= 10;
        Number += (Char - '0') * Scale;
    }
    Value = Number;
    return true;
}

// Problem leaves out the option's name and begins with a verb, so that it reads on after the name.
// A refused value leaves Answers unchanged; an option given twice keeps the later value.
bool ReadDatingAnswer(std::string_view Name, std::string_view Value, DatingAnswers& Answers, std::string& Problem) {
    DateSerial Date = 0;
    // The three options share one check because their members have the same type; the conditional
    // that stores Date picks the member itself, not a copy.
    if (Name == "due" || Name == "transfer" || Name == "scan") {
        if (!ReadAnswerDay(Value, Date)) {
            Problem = "takes a real day as YYYY-MM-DD (1900 to 2099)";
            return false;
        }
        (Name == "due" ? Answers.DueDate : Name == "transfer" ? Answers.Transfer : Answers.Scan) = Date;
        return true;
    }
    if (Name == "embryo-age") {
        // The length test comes first, so Value[0] exists when it is read; an empty value and "05"
        // are both refused. '5' - '0' gives 5.
        if (Value.size() != 1 || !IsEmbryoAge(Value[0] - '0')) {
            Problem = "takes 3, 5 or 6, the embryo's age in days when it was transferred";
            return false;
        }
        Answers.EmbryoDays = Value[0] - '0';
        return true;
    }
    if (Name == "crl") {
        double Millimetres = 0;
        // Both limits are themselves accepted. The length is kept in millimetres;
        // ApplyDatingAnswers turns it into an age.
        if (!ReadMillimetres(Value, Millimetres) || Millimetres < SmallestCrownRumpMm ||
            Millimetres > LargestCrownRumpMm) {
            Problem = "takes a crown-rump length in millimetres from 3 to 84, the lengths the formula is made for "
                      "(a longer baby is dated by its head; give the scan report's age with --scan-age)";
            return false;
        }
        Answers.CrownRumpMm = Millimetres;
        return true;
    }
    if (Name == "scan-age") {
        int32_t Days = 0;
        // The age is held as a plain count of days: 12+3 is 12 x 7 + 3 = 87.
        if (!ReadWeeksAndDays(Value, Days) || Days < SmallestScanAgeDays || Days > LargestScanAgeDays) {
            Problem = "takes the age the scan report gives, as weeks+days from 6+0 to 42+0 (such as 12+3)";
            return false;
        }
        Answers.ScanAgeDays = Days;
        return true;
    }
    // A name added to DatingOptions also needs a branch above; without one IsDatingOption accepts
    // it and this line refuses it.
    Problem = "is not an option of install";
    return false;
}

std::string DatingCombinationProblem(const DatingAnswers& Answers, bool LmpGiven, bool ConceptionGiven,
                                     std::optional<uint8_t> UseNaegele) {
    // Source is the option that sets the start, named in the later messages. The tests run from
    // clashes between sources to missing partners to the dialogue's own answers, and the first
    // that matches is the one reported.
    const char* Source = Answers.DueDate ? "--due" : Answers.Transfer ? "--transfer" : Answers.Scan ? "--scan" : nullptr;
    if (Answers.DueDate && (Answers.Transfer || Answers.Scan))
        return std::string("--due cannot go with ") + (Answers.Transfer ? "--transfer" : "--scan") +
               ": a due date from the team already says when the baby is due";
    if (Answers.Transfer && Answers.Scan)
        return "--scan cannot go with --transfer: a pregnancy from an IVF transfer is dated by the transfer, "
               "never redated by a scan";
    if (Answers.EmbryoDays && !Answers.Transfer) return "--embryo-age goes with --transfer";
    if (Answers.Transfer && !Answers.EmbryoDays)
        return "--transfer needs --embryo-age 3, 5 or 6: the embryo's age decides the due date";
    if ((Answers.CrownRumpMm || Answers.ScanAgeDays) && !Answers.Scan)
        return std::string(Answers.CrownRumpMm ? "--crl" : "--scan-age") + " goes with --scan";
    if (Answers.Scan && !Answers.CrownRumpMm && !Answers.ScanAgeDays)
        return "--scan needs --crl (the crown-rump length) or --scan-age (the age the scan report gives)";
    // Past this test a scan has exactly one of the two ages, which is what lets ApplyDatingAnswers
    // take ScanAgeDays whenever CrownRumpMm is unset.
    if (Answers.CrownRumpMm && Answers.ScanAgeDays)
        return "--crl and --scan-age cannot go together: give the one the scan report shows";
    // No source here means no dating option at all, since --embryo-age, --crl and --scan-age
    // without their partner were refused above. The remaining answers are then free to combine.
    if (Source == nullptr) return {};
    if (ConceptionGiven)
        return std::string(Source) + " cannot go with --conception: the start it gives is stored as the conception "
                                     "date";
    // A scan is the exception because it is weighed against the LMP date instead of replacing it
    // outright.
    if (LmpGiven && !Answers.Scan)
        return std::string(Source) + " cannot go with --lmp: it dates the pregnancy without the LMP date";
    // Only an explicit "no" clashes; an unset answer passes.
    if (UseNaegele && *UseNaegele == 0)
        return std::string(Source) + " cannot go with --naegele no: dates from maternity care count 280 days from "
                                     "the LMP-equivalent date to the due date, which is Naegele's rule";
    return {};
}

// Start is on the conception side, so an LMP-equivalent date must have DaysLmpToConception added
// before it comes here.
static std::string DueText(DateSerial Start) { return IsoDateText(DueDateFromStart(Start)); }

// The line for a scan weighed against the LMP date; Record is already dated.
static std::string ScanDecisionLine(DateSerial Scan, const ScanDatingDecision& Decision, DateSerial LmpStart,
                                    DateSerial ScanStart, bool ConceptionCleared) {
    // An LMP date after the scan has no age on the scan's day to weigh, and
    // a negative w+d reads as nonsense: say so, and the scan dates it.
    if (Decision.LmpDays < 0)
        return "The scan on " + IsoDateText(Scan) + " gives " + WeeksAndDaysText(Decision.ScanDays) +
               ", and the LMP date is after it, so the scan dates the pregnancy (due " + DueText(ScanStart) + "; by the LMP date " +
               DueText(LmpStart) + ").\n";
    // With a Difference of 9, a LimitDays of 7 and an LMP age of 11+1, this reads "9 days apart,
    // more than the 7 days allowed at 11+1". The limit is quoted at the LMP age, not at the
    // scan's.
    std::string Line = "The scan on " + IsoDateText(Scan) + " gives " + WeeksAndDaysText(Decision.ScanDays) +
                       " and the LMP date " + WeeksAndDaysText(Decision.LmpDays) + ": " +
                       std::to_string(Decision.Difference) + (Decision.Difference == 1 ? " day" : " days") +
                       " apart, " + (Decision.Redate ? "more" : "not more") + " than the " +
                       std::to_string(Decision.LimitDays) + " days allowed at " +
                       WeeksAndDaysText(Decision.LmpDays) + ", so ";
    if (Decision.Redate)
        return Line + "the scan dates the pregnancy (due " + DueText(ScanStart) + "; by the LMP date " +
               DueText(LmpStart) + ").\n";
    Line += "the LMP date is kept (due " + DueText(LmpStart) + ")";
    if (ConceptionCleared) Line += "; the conception date is cleared, so that it is not averaged in";
    return Line + ".\n";
}

// Both checks against Today come before the first change to Record, so a false return leaves it as
// it was. Without any dating option it returns true and changes nothing.
bool ApplyDatingAnswers(const DatingAnswers& Answers, DateSerial Today, PregnancyRecord& Record,
                        std::string& Decision, std::string& Problem) {
    Decision.clear();
    if (Answers.Scan && DaysBetween(*Answers.Scan, Today) > 0) {
        Problem = "--scan " + IsoDateText(*Answers.Scan) + ": is after today (" + IsoDateText(Today) +
                  "); give the day the scan was made";
        return false;
    }
    // A transfer, like a scan, is a day that has been: one still to come
    // dates no pregnancy yet.
    if (Answers.Transfer && DaysBetween(*Answers.Transfer, Today) > 0) {
        Problem = "--transfer " + IsoDateText(*Answers.Transfer) + ": is after today (" + IsoDateText(Today) +
                  "); give the day the embryo was transferred";
        return false;
    }
    if (Answers.DueDate) {
        StoreCareStart(Record, StartFromDueDate(*Answers.DueDate));
        return true;
    }
    if (Answers.Transfer) {
        StoreCareStart(Record, StartFromTransfer(*Answers.Transfer, *Answers.EmbryoDays));
        return true;
    }
    if (!Answers.Scan) return true;
    // This is the age on the day of the scan, not today, which is why StartFromScan takes both.
    const int32_t ScanDays =
        Answers.CrownRumpMm ? CrownRumpGestationalDays(*Answers.CrownRumpMm) : *Answers.ScanAgeDays;
    const DateSerial ScanStart = StartFromScan(*Answers.Scan, ScanDays);
    // The date tested is the record's own, however it got there, so the scan is weighed even when
    // no --lmp came with it.
    if (!IsValidSerial(RecordDate(Record.LmpDate))) {
        StoreCareStart(Record, ScanStart);
        Decision = "The scan on " + IsoDateText(*Answers.Scan) + " gives " + WeeksAndDaysText(ScanDays) +
                   "; with no LMP date to weigh it against, the scan dates the pregnancy (due " + DueText(ScanStart) +
                   ").\n";
        return true;
    }
    const DateSerial LmpEquivalent = EstimatePregnancyStart(Record, BasisLmp);
    const ScanDatingDecision Weighed = DecideScanDating(LmpEquivalent, *Answers.Scan, ScanDays);
    // Read before the record is changed below, since either branch can alter the conception date
    // and the printed line has to tell whether there was one.
    const bool HadConception = IsValidSerial(RecordDate(Record.ConceptionDate));
    if (Weighed.Redate)
        StoreCareStart(Record, ScanStart);
    else
        KeepLmpDating(Record);
    // The LMP-equivalent date is moved to the conception side here so that both starts stand on
    // the same footing when DueText turns them into due dates.
    Decision = ScanDecisionLine(*Answers.Scan, Weighed, AddDays(LmpEquivalent, DaysLmpToConception), ScanStart,
                                HadConception && !Weighed.Redate);
    return true;
}
