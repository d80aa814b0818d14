// How the installation's last field edit ended, shared by the dialogue and
// the date check.
#include "profile/install_exit_key.h"

int16_t InstallExitKey = 0;
