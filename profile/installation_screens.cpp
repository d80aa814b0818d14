// The texts of the installation's screens.
#include "profile/installation_screens.h"

// Constant data for the installation's questions: text arrays, each tied to a record with the
// window's title, size and answer field. An initialiser runs title, width, height, field column,
// field width, lines, line count. The count comes from the array's type, so it follows when a line
// is added or removed, while the sizes and columns are literals to be revised by hand. The field
// shares the window's first text row with the first string, so rewording that string can put the
// prompt under the answer. The colour screen carries no lines, and its two prompts are exported on
// their own.
template <int N>
static constexpr int CountOf(const char* const (&)[N]) {
    return N;
}

static const char* const NameLines[] = {
    "Your Name= ",
    "",
    "Type your first and last name, separated by a space.",
    "",
    "When your name is shown correctly, press ENTER to continue.",
    "",
    "SHORTCUTS: For each installation option, just press ENTER",
    "           to leave that option unchanged;",
    "",
    "           To finish installation by skipping all",
    "           remaining options, at any point, press ESC.",
};
// The prompt takes 11 columns including its trailing space, so the field starts at 12. Its width
// of 30 equals MotherNameCapacity, the length at which SetMotherName cuts a name.
const InstallationScreen NameScreen = {"[ Installation: Your Name ]", 59, 11, 12, 30, NameLines, CountOf(NameLines)};

static const char* const LmpLines[] = {
    "LMP Date =",
    "",
    "Type the date your last menstrual period (LMP) began. Use a",
    "mm/dd/yy format.",
    "",
    "Kivora uses the LMP and/or the conception date in establishing",
    "when pregnancy began.  If you don`t know when your most recent",
    "menses began, leave the LMP date blank.",
    "",
    "When the LMP date shown is correct, press ENTER to continue.",
};
// "LMP Date =" ends in column 10 and the field follows directly at 11, eight columns wide for a
// date such as 03/15/24.
const InstallationScreen LmpScreen = {"Installation: LMP", 62, 10, 11, 8, LmpLines, CountOf(LmpLines)};

// The advice to leave 28 matches DefaultPregnancyRecord. EstimatePregnancyStart shifts the LMP
// date by the cycle length minus 28, so 28 shifts nothing and 32 moves the estimate four days
// later.
static const char* const CycleLengthLines[] = {
    "Average Days in Menstrual Cycle =",
    "",
    "Type the length, in days, of your average",
    "menstrual cycle.  If you don`t know the",
    "average, leave it as 28.",
    "",
    "Traditional estimates of when babies are",
    "due assume a menstrual cycle of 28 days.",
    "Kivora calculations will be more accurate",
    "if you indicate the real length of your",
    "average cycle;  however, if you prefer a",
    "standard estimate rather than a better one,",
    "indicate a 28 day cycle.",
    "",
    "When done editing, press ENTER to continue.",
};
// The prompt ends in column 33, column 34 stays blank, and the two-digit field covers 35 and 36.
const InstallationScreen CycleLengthScreen = {"Installation: Cycle Length", 43, 15, 35, 2,
                                              CycleLengthLines, CountOf(CycleLengthLines)};

// A blank answer is acceptable here because a valid LMP date is enough for ResolvePregnancyStart,
// which then rests the start on that date alone.
static const char* const ConceptionLinesWithLmp[] = {
    "Conception Date =",
    "",
    "Enter the date of sexual relations that",
    "led to pregnancy.  Use a mm/dd/yy format.",
    "",
    "Leave the conception date blank if you",
    "aren`t sure about it.",
    "",
    "When done editing, press ENTER to continue.",
};
const InstallationScreen ConceptionScreenWithLmp = {"Installation: Conception Date", 42, 11, 18, 8,
                                                    ConceptionLinesWithLmp, CountOf(ConceptionLinesWithLmp)};

// With no valid LMP date the conception date is the sole basis left. If it is blank too,
// ResolvePregnancyStart returns false and CheckDateConsistency shows its notice instead of going
// on.
static const char* const ConceptionLinesWithoutLmp[] = {
    "Conception Date =",
    "",
    "Enter the date of sexual relations that",
    "led to pregnancy.  Use a mm/dd/yy format.",
    "",
    "Since you did not enter a valid LMP date,",
    "Kivora needs the conception date to",
    "determine when pregnancy began.",
    "",
    "When done editing, press ENTER to continue.",
};
// Size and field equal those of the other conception screen, since both open with the same
// 17-column prompt; a change to one prompt or field belongs in both.
const InstallationScreen ConceptionScreenWithoutLmp = {"Installation: Conception Date", 42, 11, 18, 8,
                                                       ConceptionLinesWithoutLmp, CountOf(ConceptionLinesWithoutLmp)};

static const char* const FirstChildLines[] = {
    "First Child = ",
    "",
    "Indicate whether this baby will be your first.",
    "",
    "Press y (for yes) if you this will be your first delivery,",
    "or n (for no) if you have given birth before.",
    "Or, press ENTER to leave unchanged, as shown above.",
};
// The trailing space brings the prompt to 14 columns, so the Yes or No written after it begins at
// 15, where the one-character field lies.
const InstallationScreen FirstChildScreen = {"Installation: First Child?", 58, 7, 15, 1,
                                             FirstChildLines, CountOf(FirstChildLines)};

static const char* const NaegeleLines[] = {
    "Use Naegele`s Rule = ",
    "",
    "Naegele`s rule has been used for over 100 years to predict",
    "when babies will be born.  His formula is still the one",
    "used by most physicians.",
    "",
    "Recent research indicates Naegele`s formula is accurate for",
    "Black and Asian women.  However, for White middle- or upper-",
    "class women, an alternative formula appears more accurate.",
    "",
    "If you are Black, Asian, lower income, and/or want a traditional",
    "estimate of when your baby is due, press Y (for yes); otherwise,",
    "press N (for no) to use the alternative formula.  Or, just press",
    "ENTER to leave unchanged, as shown above.",
};
// As with the first-child question, the field at 22 falls on the first letter of the current
// answer, after a 21-column prompt.
const InstallationScreen NaegeleScreen = {"Installation: Use Naegele`s Rule?", 64, 14, 22, 1,
                                          NaegeleLines, CountOf(NaegeleLines)};

// The five spaces after the equals sign are columns 14 to 18, the gap that holds the two-digit
// field at 15 and 16. Closing it up would put the field over the word "spaces".
static const char* const LeftMarginLines[] = {
    "LEFT MARGIN =     spaces",
    "",
    "The number shown above sets the",
    "left margin used in printed reports.",
    "",
    "Change it if you wish,",
    "then press ENTER to continue.",
};
const InstallationScreen LeftMarginScreen = {"Installation: Left Margin", 36, 7, 15, 2,
                                             LeftMarginLines, CountOf(LeftMarginLines)};

static const char* const TopMarginLines[] = {
    "TOP MARGIN =",
    "",
    "The number shown above sets the",
    "number of blank lines at the top",
    "of printed reports.",
    "",
    "Many laser printers require a top",
    "margin of at least 3.",
    "",
    "Change it if you wish,",
    "then press ENTER to continue.",
};
const InstallationScreen TopMarginScreen = {"Installation: Top Margin", 33, 11, 14, 2,
                                            TopMarginLines, CountOf(TopMarginLines)};

static const char* const PrinterCodesLines[] = {
    "CODES =",
    "This option changes your printer`s settings. Leave this blank unless",
    "you have a problem when printing pregnancy reports.",
    "",
    "The character font and lines per page on most printers can be set",
    "two ways. First, most have little (dip) switches or push buttons for",
    "manually specifying print types.  Alternatively, the computer can send",
    "codes to the printer, telling it how to print the upcoming text.",
    "",
    "The actual codes to send depend on the brand and model of your",
    "printer, and the kind of type desired.  Kivora works best with",
    "fixed spacing, 12 characters per inch.  The manual for your printer",
    "should list the decimal codes corresponding to these settings.",
    "",
    "Type decimal codes, with commas between them (e.g., 27,18).",
    "Press ENTER to continue.",
};
// The 60-column field runs from 9 to 68 and so stays inside the 70-column window.
const InstallationScreen PrinterCodesScreen = {"Installation: Printer Control Codes", 70, 16, 9, 60,
                                               PrinterCodesLines, CountOf(PrinterCodesLines)};

// A null line pointer with a count of 0 means a loop over the lines writes nothing. The field
// column given is the primary prompt's; the secondary prompt needs SecondaryColourColumn.
const InstallationScreen ColoursScreen = {"Installation: Colors", 67, 12, PrimaryColourColumn, 3, nullptr, 0};

const char* const PrimaryColourLines[3] = {
    "Primary color =",
    " Type the number of the color combination you prefer.",
    " Press ENTER to continue.",
};

// The first line leaves columns 18 to 22 blank for a three-column field at 19 to 21. No line is
// shorter than its primary counterpart, so writing this prompt over the primary one covers it
// completely, including an answer in columns 17 to 19.
const char* const SecondaryColourLines[3] = {
    "Secondary color =     (used for help & message windows)",
    " Type the number of the color combination you prefer.",
    " Press ENTER to continue.",
};
