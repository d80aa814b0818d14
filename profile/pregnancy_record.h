// The pregnancy profile: one 152-byte record, in memory and in "kivora.dat"
// byte for byte (little-endian, dates as six-byte reals, no header).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "calendar/date_serial.h"
#include "calendar/real48.h"

inline constexpr int MotherNameCapacity = 30;
inline constexpr int PregnancyRecordBytes = 152;
inline constexpr const char* PregnancyFileName = "kivora.dat";

struct PregnancyRecord {
    uint8_t Reserved0[51];          // carried through unchanged
    uint8_t MotherName[1 + MotherNameCapacity];  // length byte, then the characters
    uint8_t FirstChild;             // 1: this is the first delivery
    Real48 PregnancyStart;          // estimated day of conception, 0 when none
    uint8_t StartBasis;             // 0 LMP, 1 conception date, 7 both
    uint8_t UseNaegele;             // non-zero: due date by Naegele's rule
    uint8_t CycleLength;            // days; the installation writes 16 bits over this and the next byte
    uint8_t Reserved92[12];
    Real48 LmpDate;
    Real48 ConceptionDate;
    uint8_t Reserved116[30];
    Real48 AveragedLmpDate;
};

static_assert(sizeof(PregnancyRecord) == PregnancyRecordBytes);
static_assert(offsetof(PregnancyRecord, MotherName) == 51);
static_assert(offsetof(PregnancyRecord, FirstChild) == 82);
static_assert(offsetof(PregnancyRecord, PregnancyStart) == 83);
static_assert(offsetof(PregnancyRecord, StartBasis) == 89);
static_assert(offsetof(PregnancyRecord, UseNaegele) == 90);
static_assert(offsetof(PregnancyRecord, CycleLength) == 91);
static_assert(offsetof(PregnancyRecord, Reserved92) == 92);
static_assert(offsetof(PregnancyRecord, LmpDate) == 104);
static_assert(offsetof(PregnancyRecord, ConceptionDate) == 110);
static_assert(offsetof(PregnancyRecord, Reserved116) == 116);
static_assert(offsetof(PregnancyRecord, AveragedLmpDate) == 146);

inline constexpr uint8_t BasisLmp = 0;
inline constexpr uint8_t BasisConception = 1;
inline constexpr uint8_t BasisBoth = 7;

// The program-wide profile.
extern PregnancyRecord CurrentPregnancy;

// Reads "kivora.dat", or creates it empty and takes the default profile when
// it is missing; a file too short for a record gives the default profile and
// stays as it is. One that exists but cannot be read and written stops the
// program with a run-time error, nothing written.
void LoadPregnancyRecord();
// Reads the record of "kivora.dat" and nothing else: false, creating nothing,
// when the file is missing, unreadable or shorter than a record.
bool ReadPregnancyFile(PregnancyRecord& Record);
// Writes the record over the first 152 bytes of the existing "kivora.dat",
// keeping the bytes after them and what the file has besides its bytes.
void SavePregnancyRecord(PregnancyRecord Record);
// The default profile: all zero, cycle length 28.
PregnancyRecord DefaultPregnancyRecord();

// The name as text; a length byte above 30 (a damaged file) reads as 30.
std::string MotherNameText(const PregnancyRecord& Record);
// Stores a name, cut to 30 characters; bytes past the new length stay as they were.
void SetMotherName(PregnancyRecord& Record, std::string_view Name);

inline DateSerial RecordDate(const Real48& Field) { return Real48ToDouble(Field); }
inline void SetRecordDate(Real48& Field, DateSerial Value) { Field = DoubleToReal48(Value); }
