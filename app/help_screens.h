// The help window and the notice for a profile without a usable start.
#pragma once

void ShowHelp();
void ShowCannotDetermineNotice();
