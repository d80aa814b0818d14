// The installation dialogue: the profile questions, the date check, the
// printing and colour settings, then both files saved.
#pragma once
#include <cstdint>

#include "profile/install_exit_key.h"
#include "profile/pregnancy_record.h"

// The whole dialogue, screen by screen; Esc on any screen skips the rest.
void RunInstallation();
// The cycle-length question, shown only when the record has a valid LMP date.
void EditCycleLength(PregnancyRecord& Record);
// Stores the cycle question's 16-bit entry as its field does: over the
// cycle-length byte and the byte after it.
void StoreCycleEntry(PregnancyRecord& Record, int16_t Entry);
// A cycle length the installation takes without questioning it (18 to 42 days).
bool CycleLengthIsUsual(uint8_t Days);
// Saves the settings under the "Installation Completed" window and waits for a key.
void FinishInstallation();
