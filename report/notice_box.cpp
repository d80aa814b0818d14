// The notice box that opens every printed report: a frame of asterisks around
// a reminder that the report informs and does not replace medical care.
#include "report/report_texts.h"

const char* const NoticeBox[NoticeBoxLines] = {
    "****************************** IMPORTANT NOTICE ******************************",
    "*                                                                            *",
    "*  This report is for general education only. It is not medical advice,      *",
    "*  and it cannot take the place of a check-up, a diagnosis or treatment.     *",
    "*  All dates, weeks and sizes in it are estimates based on averages.         *",
    "*  Every baby grows at its own pace, so yours may be ahead of or behind      *",
    "*  the figures shown here, and that is usually perfectly normal.             *",
    "*  Your own doctor or midwife knows you and your pregnancy best: where       *",
    "*  their advice differs from anything written here, follow their advice.     *",
    "*  If something feels wrong, don`t wait for your next visit: call them.      *",
    "*                                                                            *",
    "************************* ASK YOUR DOCTOR OR MIDWIFE *************************",
};
