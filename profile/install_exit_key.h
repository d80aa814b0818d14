// How the installation's last field edit ended. The dialogue reads it after
// every question; the date check, which the dialogue calls, sets it to end the
// installation early, so it stands apart from both.
#pragma once
#include <cstdint>

// 0 Esc (finish now), 1 Enter, 2 the field filled up; set to 0 as well when
// the dates are unusable.
extern int16_t InstallExitKey;
