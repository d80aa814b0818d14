// The pregnancy start from a due date, a transfer or a scan, and the scan's
// redating rule.
#include "profile/pregnancy_dating.h"

#include <cmath>
#include <cstdlib>

#include "profile/gestational_age.h"

// Naegele's rule counted from conception rather than from the LMP.
static constexpr int16_t DaysConceptionToDueDate = 280 - DaysLmpToConception;

namespace {
// From this gestational age in days, a scan may differ from the LMP by
// LimitDays before it redates.
struct RedatingLimit {
    int32_t FromDays;
    int32_t LimitDays;
};
}  // namespace

// Early scans measure the embryo closely; later ones measure growth, which
// varies more between babies.
static constexpr RedatingLimit RedatingLimits[] = {
    {9 * 7, 7},    // 9+0 to 13+6 by crown-rump length; 14+0 to 15+6 by head, abdomen and femur
    {16 * 7, 10},  // 16+0 to 21+6
    {22 * 7, 14},  // 22+0 to 27+6
    {28 * 7, 21},  // 28+0 and later
};
static constexpr int32_t EarliestLimitDays = 5;  // up to 8+6

DateSerial StartFromDueDate(DateSerial DueDate) { return AddDays(DueDate, -DaysConceptionToDueDate); }

DateSerial DueDateFromStart(DateSerial Start) { return AddDays(Start, DaysConceptionToDueDate); }

bool IsEmbryoAge(int32_t Days) { return Days == 3 || Days == 5 || Days == 6; }

DateSerial StartFromTransfer(DateSerial Transfer, int32_t EmbryoDays) {
    return AddDays(Transfer, static_cast<int16_t>(-EmbryoDays));
}

DateSerial StartFromScan(DateSerial Scan, int32_t Days) {
    return AddDays(Scan, static_cast<int16_t>(DaysLmpToConception - Days));
}

int32_t CrownRumpGestationalDays(double Millimetres) {
    return static_cast<int32_t>(std::lround(8.052 * std::sqrt(Millimetres) + 23.73));
}

int32_t RedatingLimitDays(int32_t GestationalDays) {
    int32_t Limit = EarliestLimitDays;
    for (const RedatingLimit& Row : RedatingLimits)
        if (GestationalDays >= Row.FromDays) Limit = Row.LimitDays;
    return Limit;
}

ScanDatingDecision DecideScanDating(DateSerial LmpEquivalent, DateSerial Scan, int32_t ScanDays) {
    ScanDatingDecision Decision{};
    Decision.ScanDays = ScanDays;
    Decision.LmpDays = static_cast<int32_t>(std::lround(DaysBetween(Scan, LmpEquivalent)));
    Decision.Difference = std::abs(ScanDays - Decision.LmpDays);
    Decision.LimitDays = RedatingLimitDays(Decision.LmpDays);
    Decision.Redate = Decision.Difference > Decision.LimitDays;
    return Decision;
}

void StoreCareStart(PregnancyRecord& Record, DateSerial Start) {
    SetRecordDate(Record.ConceptionDate, Start);
    SetRecordDate(Record.LmpDate, 0);
    Record.UseNaegele = 1;
}

void KeepLmpDating(PregnancyRecord& Record) {
    SetRecordDate(Record.ConceptionDate, 0);
    Record.UseNaegele = 1;
}
