// The (T)oday dialogue: corrects today's date for the rest of the run.
#pragma once

void SetTodaysDate();
