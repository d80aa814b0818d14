// The files the program reads, built byte by byte as it stores them: the
// 152-byte kivora.dat field by field, and the nine lines of Kivora.DEF.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Year * 1000 + day of the year.
double DateSerialOf(int Year, int Month, int Day);

// The fields of kivora.dat; left as they are, they give a fresh profile.
struct ProfileFields {
    std::string MotherName;
    double PregnancyStart = 0;  // date serials
    double LmpDate = 0;
    double ConceptionDate = 0;
    uint8_t StartBasis = 0;
    uint8_t FirstChild = 0;
    uint8_t UseNaegele = 0;
    uint8_t CycleLength = 28;
    double AveragedLmpDate = 0;  // kept from the last start resolved from both dates
};

// The 152 bytes of kivora.dat.
std::string PregnancyFile(const ProfileFields& Fields);

// Kivora.DEF from its lines, each ended by CR LF.
std::string SettingsLines(const std::vector<std::string>& Lines);

// Kivora.DEF: nine lines in the default colours.
std::string SettingsFile(int LeftMargin, int TopMargin, const std::string& PrinterCodes);
