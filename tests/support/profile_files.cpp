/*
 * Builds the program's profile record by writing fields at fixed offsets into zeroed bytes, and
 * its settings text line by line.
 */
#include "tests/support/profile_files.h"

#include "tests/support/real48_bytes.h"

double DateSerialOf(int Year, int Month, int Day) {
    static const int DaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    bool Leap = (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
    // 1 March 2000 gives 2000000 + 59 + 1 + 1 = 2000061, the last 1 being the leap day.
    return Year * 1000.0 + DaysBefore[Month - 1] + Day + ((Leap && Month > 2) ? 1 : 0);
}

std::string PregnancyFile(const ProfileFields& Fields) {
    std::string Bytes(152, '\0');
    Bytes[51] = static_cast<char>(Fields.MotherName.size());
    // The length byte at 51 is followed by room for 30 characters, up to offset 81; a longer name
    // would run into the fields from 82 on.
    Bytes.replace(52, Fields.MotherName.size(), Fields.MotherName);
    Bytes[82] = static_cast<char>(Fields.FirstChild);
    Bytes.replace(83, 6, Real48Bytes(Fields.PregnancyStart));
    Bytes[89] = static_cast<char>(Fields.StartBasis);
    Bytes[90] = static_cast<char>(Fields.UseNaegele);
    Bytes[91] = static_cast<char>(Fields.CycleLength);
    Bytes.replace(104, 6, Real48Bytes(Fields.LmpDate));
    Bytes.replace(110, 6, Real48Bytes(Fields.ConceptionDate));
    Bytes.replace(146, 6, Real48Bytes(Fields.AveragedLmpDate));
    return Bytes;
}

std::string SettingsLines(const std::vector<std::string>& Lines) {
    std::string Text;
    for (const std::string& Line : Lines) Text += Line + "\r\n";
    return Text;
}

std::string SettingsFile(int LeftMargin, int TopMargin, const std::string& PrinterCodes) {
    return SettingsLines({std::to_string(LeftMargin), std::to_string(TopMargin), "", "", "A:", "31", "112",
                          PrinterCodes, "3"});
}
