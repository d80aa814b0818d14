// The report as plain text: the lines of a printed report (notice box, title,
// date, figures, timeline, month text) without margins, printer codes or page
// ends, as UTF-8 with LF line ends, for standard output.
#pragma once
#include <string>

#include "profile/pregnancy_record.h"

// The whole report of the record as of today (the system date), as text.
// Nothing is printed, shown or saved; the date styles are left as a report
// leaves them.
std::string TextReport(const PregnancyRecord& Record);
