/*
 * Plays scripted keys through RunInstallation and checks what the run leaves behind: the page
 * captured at each key wait, CurrentPregnancy and Settings in memory, and the bytes of the two
 * saved files. A script has to follow the order of the windows: name, LMP date, cycle length,
 * conception date, first child, Naegele, margins, printer codes, two colours, and the closing
 * notice. Message windows take a key of their own wherever they come up. An answer that fills its
 * field moves on by itself, while a shorter one needs Enter, so one key too many or too few shifts
 * all later answers to the wrong window.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "calendar/date_serial.h"
#include "system/system_date.h"
#include "console/terminal_headless.h"
#include "profile/installation.h"
#include "profile/installation_screens.h"
#include "profile/pregnancy_record.h"
#include "ui/interface_services.h"
#include "ui/settings.h"
#include "../test_files.h"
#include "tests/support/profile_files.h"
#include "tests/support/real48_bytes.h"
#include "test_services.h"
#include "window_pages.h"
#include "installation_fixture.h"

static const char* const EnterKey = "\r";
static const char* const EscKey = "\x1b";
static const char* const ClearFieldKey = "\x19";  // Ctrl-Y

// Where each question window must be and where its field lies.
struct ScreenPlace {
    const InstallationScreen* Screen;
    const char* Title;
    // Width and Height are the text area without its frame, as PlaceOfWindow expects. FieldColumn
    // counts from 1 inside that area: "LMP Date =" takes columns 1 to 10, so its field starts at
    // 11 and its 8 cells hold a date such as 01/01/91.
    int Width, Height, FieldColumn, FieldWidth;
};

// The conception entry is the variant shown once an LMP date is known, which is what the worked
// example types. Without a valid LMP date the window has other text, as the damaged profile test
// shows.
static const ScreenPlace ScreenPlaces[] = {
    {&NameScreen, "[ Installation: Your Name ]", 59, 11, 12, 30},
    {&LmpScreen, "Installation: LMP", 62, 10, 11, 8},
    {&CycleLengthScreen, "Installation: Cycle Length", 43, 15, 35, 2},
    {&ConceptionScreenWithLmp, "Installation: Conception Date", 42, 11, 18, 8},
    {&FirstChildScreen, "Installation: First Child?", 58, 7, 15, 1},
    {&NaegeleScreen, "Installation: Use Naegele`s Rule?", 64, 14, 22, 1},
    {&LeftMarginScreen, "Installation: Left Margin", 36, 7, 15, 2},
    {&TopMarginScreen, "Installation: Top Margin", 33, 11, 14, 2},
    {&PrinterCodesScreen, "Installation: Printer Control Codes", 70, 16, 9, 60},
};

// Line by line: left margin 1, top margin 3, two empty lines, the drive, primary colour 31,
// secondary colour 112, printer codes, and a closing 3. The printer codes line is empty here
// because that window was not reached; pressing Enter on it stores 60 blanks instead.
static const std::string DefaultSettingsFile = "1\r\n3\r\n\r\n\r\nA:\r\n31\r\n112\r\n\r\n3\r\n";

TEST_F(Installation, EscOnTheFirstScreenOfAFreshProfile) {
    // One page is kept per key: A, n, n and Esc make the four name pages, then the two spaces
    // answer the problem notice and the closing notice, six pages in all.
    Keys({"Ann", EscKey, " ", " "});
    RunInstallation();
    ASSERT_EQ(Pages("[ Installation: Your Name ]", 59, 11).size(), 4u);  // before each key typed there
    EXPECT_EQ(Pages("Problem: Invalid Dates", 56, 13).size(), 1u);
    EXPECT_EQ(Pages("Installation Completed", 34, 1).size(), 1u);
    EXPECT_EQ(HeadlessWaitPages.size(), 6u);  // no other screen
    EXPECT_EQ(HeadlessBellCount, 1);           // the beep of the last window
    // The name as edited is kept; the start could not be resolved.
    PregnancyRecord Expected = DefaultPregnancyRecord();
    SetMotherName(Expected, "Ann");
    std::string Saved = ReadFileBytes(PregnancyFileName);
    // The size is asserted first because the memcmp below reads 152 bytes from the saved text
    // whatever its length.
    ASSERT_EQ(Saved.size(), 152u);
    EXPECT_EQ(std::memcmp(Saved.data(), &Expected, 152), 0);
    EXPECT_EQ(ReadFileBytes("Kivora.DEF"), DefaultSettingsFile);
    EXPECT_EQ(InstallExitKey, 0);
}

TEST_F(Installation, WorkedExampleScreensAndSavedProfile) {
    // The eight characters of the date complete the LMP field, so the three Enters after it belong
    // to cycle length, conception date and first child. The "y" completes the one-cell Naegele
    // field, and the five Enters that follow go to the two margins, the printer codes and the two
    // colours.
    Keys({"Verar", EnterKey, "01/01/91", EnterKey, EnterKey, EnterKey, "y", EnterKey, EnterKey, EnterKey, EnterKey,
          EnterKey, " "});
    RunInstallation();

    for (const ScreenPlace& Place : ScreenPlaces) {
        EXPECT_EQ(Place.Screen->Width, Place.Width) << Place.Title;
        EXPECT_EQ(Place.Screen->Height, Place.Height) << Place.Title;
        std::vector<int> Shown = Pages(Place.Title, Place.Width, Place.Height);
        ASSERT_FALSE(Shown.empty()) << Place.Title;
        // The first page of a window is the one waiting for its first key, so the field still
        // holds the value offered and no typing has changed the row.
        const std::string& Page = HeadlessWaitPages[static_cast<std::size_t>(Shown[0])];
        // Lines 2 on as written; line 1 holds the field and is checked outside it.
        for (int Line = 2; Line <= Place.Screen->LineCount; ++Line) {
            std::string Text = Place.Screen->Lines[Line - 1];
            // An empty line has to be compared over the full width. With a length of zero nothing
            // on the row would be looked at, and leftover text there would pass.
            if (Text.empty()) Text = std::string(static_cast<std::size_t>(Place.Width), ' ');
            EXPECT_EQ(WindowRowText(Page, Place.Width, Place.Height, Line, static_cast<int>(Text.size())), Text)
                << Place.Title << " line " << Line;
        }
        std::string First = Place.Screen->Lines[0];
        // The field of these two windows is one cell wide but shows a whole word. For Naegele the
        // field is column 22, which holds the N, so the "o" in column 23 lies outside it and has
        // to be part of the expected text.
        if (Place.Screen == &FirstChildScreen || Place.Screen == &NaegeleScreen) First += "No";
        std::string Row = WindowRowText(Page, Place.Width, Place.Height, 1, Place.Width);
        for (int Column = 1; Column <= static_cast<int>(First.size()); ++Column) {
            if (Column >= Place.FieldColumn && Column < Place.FieldColumn + Place.FieldWidth) continue;
            EXPECT_EQ(Row[static_cast<std::size_t>(Column - 1)], First[static_cast<std::size_t>(Column - 1)])
                << Place.Title << " column " << Column;
        }
        // The field is highlighted exactly over its cells.
        WindowPlace Where = PlaceOfWindow(Place.Width, Place.Height);
        // Turns the text column into a screen column. For the LMP window, 62 wide, the text starts
        // at screen column 9, so field column 11 is screen column 19 and the field ends at 26. The
        // cells at 18 and 27 must already have the window's own attribute.
        int Left = Where.TextLeft + Place.FieldColumn - 1;
        EXPECT_EQ(PageCellAttr(Page, Left - 1, Where.TextTop), 112) << Place.Title;
        EXPECT_EQ(PageCellAttr(Page, Left, Where.TextTop), 78) << Place.Title;
        EXPECT_EQ(PageCellAttr(Page, Left + Place.FieldWidth - 1, Where.TextTop), 78) << Place.Title;
        EXPECT_EQ(PageCellAttr(Page, Left + Place.FieldWidth, Where.TextTop), 112) << Place.Title;
    }
    // A few lines typed out here, apostrophes as grave accents.
    const std::string& Lmp = HeadlessWaitPages[static_cast<std::size_t>(Pages("Installation: LMP", 62, 10)[0])];
    EXPECT_EQ(WindowRowText(Lmp, 62, 10, 7, 62), "when pregnancy began.  If you don`t know when your most recent");
    const std::string& Naegele =
        HeadlessWaitPages[static_cast<std::size_t>(Pages("Installation: Use Naegele`s Rule?", 64, 14)[0])];
    EXPECT_EQ(WindowRowText(Naegele, 64, 14, 1, 23), "Use Naegele`s Rule = No");
    EXPECT_EQ(WindowRowText(Naegele, 64, 14, 12, 64), "estimate of when your baby is due, press Y (for yes); otherwise,");
    // Both colour questions share this title and size, and each was answered with a single Enter,
    // hence two pages.
    EXPECT_EQ(Pages("Installation: Colors", 67, 12).size(), 2u);
    EXPECT_TRUE(Pages("Problem: Invalid Dates", 56, 13).empty());
    EXPECT_TRUE(Pages("[ Suspicious Cycle Length ]", 47, 1).empty());
    EXPECT_EQ(Pages("Installation Completed", 34, 1).size(), 1u);

    // The saved profile, byte for byte: Verar, not the first child, the
    // pregnancy start (conception on 15 January 1991) from the LMP date of 1
    // January, Naegele's rule, a 28-day cycle.
    ProfileFields Expected;
    Expected.MotherName = "Verar";
    Expected.PregnancyStart = DateSerialOf(1991, 1, 15);
    Expected.UseNaegele = 1;
    Expected.LmpDate = DateSerialOf(1991, 1, 1);
    // Checks the number helper against bytes written out by hand. The first byte is the exponent:
    // 0x95 less 0x81 is 20, and 1991032 lies between 2^20 and 2^21. The explicit length 6 is
    // needed because the bytes contain zeros, which would end an ordinary C string.
    ASSERT_EQ(Real48Bytes(1991032), std::string("\x95\x00\x00\xC0\x0B\x73", 6));
    EXPECT_EQ(ReadFileBytes(PregnancyFileName), PregnancyFile(Expected));
    EXPECT_EQ(ReadFileBytes("Kivora.DEF"), SettingsFile(1, 3, std::string(60, ' ')));
}

TEST_F(Installation, UnusualCycleLengthIsQuestionedOnce) {
    struct Case {
        const char* FirstAnswer;
        const char* SecondAnswer;  // nullptr: no question expected
        uint8_t Stored;
    };
    // The cases sit on both sides of the accepted range: 18 and 42 pass unquestioned, 17 and 43 do
    // not. The second answer is final, so 45 typed again is stored although it is still unusual.
    const Case Cases[] = {
        {"45", "45", 45},
        {"17", "17", 17},
        {"43", "\x19\r", 28},  // cleared: the standard cycle
        {"18", nullptr, 18},
        {"42", nullptr, 42},
        {"\x19\r", nullptr, 28},
    };
    for (const Case& C : Cases) {
        // Each case starts from nothing: the reset keeps pages and keys of the case before out of
        // the counts below, and with the file removed the load gives the default record.
        HeadlessReset();
        std::filesystem::remove(PregnancyFileName);
        LoadPregnancyRecord();
        CurrentPregnancy.Reserved92[0] = 7;  // the entry's high byte is written over it
        Keys({EnterKey, "01/01/91", C.FirstAnswer});
        // The space dismisses the question, after which the cycle length is asked again and takes
        // the second answer.
        if (C.SecondAnswer) Keys({" ", C.SecondAnswer});
        Keys({EscKey, " "});  // Esc on the conception date
        RunInstallation();
        std::vector<int> Questions = Pages("[ Suspicious Cycle Length ]", 47, 1);
        ASSERT_EQ(Questions.size(), C.SecondAnswer ? 1u : 0u) << C.FirstAnswer;
        if (C.SecondAnswer) {
            std::string Line = std::string(C.FirstAnswer) + "-day cycles are unusual.  Please reconsider.";
            // The window is 47 columns wide, which a three-digit length such as 200 fills exactly.
            // A two-digit length gives a line of 46, so one blank is added.
            EXPECT_EQ(WindowRowText(HeadlessWaitPages[static_cast<std::size_t>(Questions[0])], 47, 1, 1, 47),
                      Line + std::string(47 - Line.size(), ' '));
        }
        EXPECT_EQ(CurrentPregnancy.CycleLength, C.Stored) << C.FirstAnswer;
        EXPECT_EQ(CurrentPregnancy.Reserved92[0], 0) << C.FirstAnswer;
        std::string Saved = ReadFileBytes(PregnancyFileName);
        ASSERT_EQ(Saved.size(), 152u);
        EXPECT_EQ(static_cast<uint8_t>(Saved[91]), C.Stored);
        EXPECT_EQ(static_cast<uint8_t>(Saved[92]), 0);
        // Esc ends the dialogue before the settings windows, yet no problem is reported, because
        // the LMP date alone is enough to work out the start.
        EXPECT_TRUE(Pages("Problem: Invalid Dates", 56, 13).empty());
        EXPECT_TRUE(Pages("Installation: Left Margin", 36, 7).empty());
        EXPECT_TRUE(HeadlessScriptEmpty()) << C.FirstAnswer;
    }
}

TEST_F(Installation, DatesFarApartAreQuestionedAndTheDialogueGoesOn) {
    // The second date answers the conception window. The next two Enters pass first child and
    // Naegele, the space dismisses the warning, and Esc leaves at the left margin, which shows
    // that the warning did not end the dialogue.
    Keys({EnterKey, "01/01/91", EnterKey, "02/01/91", EnterKey, EnterKey, " ", EscKey, " "});
    RunInstallation();
    EXPECT_EQ(Pages("[ WARNING: Dates Seem Incongruent ]", 69, 16).size(), 1u);
    EXPECT_FALSE(Pages("Installation: Left Margin", 36, 7).empty());
    EXPECT_EQ(CurrentPregnancy.StartBasis, BasisBoth);
    // The LMP date of 1 January gives a start on day 15 and the conception date is day 32. The
    // stored start is halfway, 23.5 with the half dropped, so day 23.
    EXPECT_EQ(RecordDate(CurrentPregnancy.PregnancyStart), 1991023);
    EXPECT_EQ(RecordDate(CurrentPregnancy.ConceptionDate), 1991032);
}

TEST_F(Installation, DamagedProfileGivesNoticesNotACrash) {
    // The image is filled with a fixed pseudo-random sequence, so bytes that must be carried
    // through have recognisable values and each run sees the same ones. The fields under test are
    // then overwritten at their offsets.
    std::string Image(152, '\0');
    uint32_t Seed = 12345;
    for (char& Byte : Image) {
        Seed = Seed * 1103515245u + 12345u;
        Byte = static_cast<char>(Seed >> 24);
    }
    Image[51] = static_cast<char>(200);  // a name longer than its field
    for (int Index = 0; Index < 30; ++Index) Image[52 + Index] = static_cast<char>('A' + Index % 26);
    Image[82] = 0x5A;                                           // first child: neither 0 nor 1
    Image.replace(83, 6, std::string("\x90\x12\x34\x56\x78\x9A", 6));
    Image[89] = static_cast<char>(0xEE);                        // a basis the program never stores
    Image[90] = 0x33;
    Image[91] = static_cast<char>(200);                         // cycle length
    Image.replace(104, 6, std::string("\xFF\xFF\xFF\xFF\xFF\x7F", 6));  // a huge LMP date
    // Exponent byte 0x81 stands for 2^0, and the top bit of the last byte is the sign, which gives
    // -1.
    Image.replace(110, 6, std::string("\x81\x00\x00\x00\x00\x80", 6));  // conception date -1
    WriteFileBytes(PregnancyFileName, Image);
    LoadPregnancyRecord();

    // The first space answers the cycle question, which comes up although the cycle window is
    // skipped. The last two answer the invalid dates notice and the closing notice.
    Keys({EnterKey, EnterKey, " ", EnterKey, EnterKey, EnterKey, " ", " "});
    RunInstallation();

    const std::string& Name =
        HeadlessWaitPages[static_cast<std::size_t>(Pages("[ Installation: Your Name ]", 59, 11).at(0))];
    // The prompt takes 11 columns and the field 30, so column 42 is the first one after the name
    // and must be blank. A length of 200 taken at face value would run on past it.
    EXPECT_EQ(WindowRowText(Name, 59, 11, 1, 42), "Your Name= " + Image.substr(52, 30) + " ");
    // No LMP date: no cycle screen, but the stored cycle is still questioned.
    EXPECT_TRUE(Pages("Installation: Cycle Length", 43, 15).empty());
    std::vector<int> Question = Pages("[ Suspicious Cycle Length ]", 47, 1);
    ASSERT_EQ(Question.size(), 1u);
    EXPECT_EQ(WindowRowText(HeadlessWaitPages[static_cast<std::size_t>(Question[0])], 47, 1, 1, 47),
              "200-day cycles are unusual.  Please reconsider.");
    std::vector<int> Conception = Pages("Installation: Conception Date", 42, 11);
    ASSERT_FALSE(Conception.empty());
    EXPECT_EQ(WindowRowText(HeadlessWaitPages[static_cast<std::size_t>(Conception[0])], 42, 11, 6, 41),
              "Since you did not enter a valid LMP date,");
    // Unusable dates end the dialogue after the Naegele screen.
    EXPECT_EQ(Pages("Problem: Invalid Dates", 56, 13).size(), 1u);
    EXPECT_TRUE(Pages("Installation: Left Margin", 36, 7).empty());
    EXPECT_EQ(Pages("Installation Completed", 34, 1).size(), 1u);

    std::string Saved = ReadFileBytes(PregnancyFileName);
    ASSERT_EQ(Saved.size(), 152u);
    // The length byte comes back as 30, the size of the field, and the 30 letters themselves are
    // unchanged.
    EXPECT_EQ(static_cast<uint8_t>(Saved[51]), 30);
    EXPECT_EQ(Saved.substr(52, 30), Image.substr(52, 30));
    EXPECT_EQ(Saved[82], 1);  // Enter on the Yes shown
    EXPECT_EQ(Saved.substr(83, 6), std::string(6, '\0'));
    // With no start resolved the stored basis stays as it was read, while the start before it is
    // cleared to zero.
    EXPECT_EQ(static_cast<uint8_t>(Saved[89]), 0xEE);
    EXPECT_EQ(Saved[90], 1);
    EXPECT_EQ(static_cast<uint8_t>(Saved[91]), 200);
    EXPECT_EQ(Saved.substr(104, 12), std::string(12, '\0'));
    // Everything the dialogue does not own is carried through.
    EXPECT_EQ(Saved.substr(0, 51), Image.substr(0, 51));
    // Byte 92 survives here because no cycle length was entered; entering one writes over it, as
    // the cycle length test shows.
    EXPECT_EQ(Saved.substr(92, 12), Image.substr(92, 12));
    EXPECT_EQ(Saved.substr(116), Image.substr(116));
}

TEST_F(Installation, DatesAfter2029AreKeptOnEnter) {
    ASSERT_TRUE(SetSystemDate(2031, 1, 15));
    // The date goes straight into the record, because the window shows a two-digit year and 30
    // cannot tell 2030 from 1930. Plain Enter must leave the stored serial alone instead of
    // reading the shown text back.
    SetRecordDate(CurrentPregnancy.LmpDate, 2030354);  // 20 December 2030
    Keys({EnterKey, EnterKey, EnterKey, EnterKey, EnterKey, EnterKey, EscKey, " "});
    RunInstallation();
    const std::string& Lmp = HeadlessWaitPages[static_cast<std::size_t>(Pages("Installation: LMP", 62, 10).at(0))];
    EXPECT_EQ(WindowRowText(Lmp, 62, 10, 1, 18), "LMP Date =12/20/30");
    EXPECT_EQ(RecordDate(CurrentPregnancy.LmpDate), 2030354);
    // Fourteen days after 20 December 2030: day 354 plus 14 is 368, less the 365 days of 2030, so
    // day 3 of 2031.
    EXPECT_EQ(RecordDate(CurrentPregnancy.PregnancyStart), 2031003);
    EXPECT_TRUE(Pages("Problem: Invalid Dates", 56, 13).empty());
    EXPECT_FALSE(Pages("Installation: Left Margin", 36, 7).empty());
}

// Length characters of a screen row from text column Column of the colour window.
static std::string RowText(const std::string& Page, int Row, int Column, std::size_t Length) {
    // The text area of the 67-column window starts at screen column 6, so text column 17 is screen
    // column 22.
    int Left = PlaceOfWindow(67, 12).TextLeft + Column - 1;
    return PageRowText(Page, Row, Left, Left + static_cast<int>(Length) - 1);
}

TEST_F(Installation, SettingsScreensAndColourSamples) {
    // Without a stored date, Enter on all the profile windows would end in the invalid dates
    // notice and the settings windows would not be reached.
    SetRecordDate(CurrentPregnancy.LmpDate, 1991001);
    Settings.PrimaryColour = 0x2F;
    Settings.SecondaryColour = 0x1F;
    Keys({EnterKey, EnterKey, EnterKey, EnterKey, EnterKey, EnterKey});  // the profile as it is
    // "-2" fills the two-cell margin field and moves on, so the Enter after it keeps the top
    // margin of 3. The printer codes are shorter than their 60 cells and need their own Enter.
    Keys({"-2", EnterKey, "27,18", EnterKey});  // margins, printer codes
    // The colour fields are three cells wide, so a two-digit number does not complete them and
    // Enter is required. The samples run from 1 to 126, and 0 is not among them.
    Keys({"30", EnterKey, ClearFieldKey, "0", EnterKey, " "});  // colours: 30, then 0 keeps the old one
    RunInstallation();
    EXPECT_EQ(Settings.LeftMargin, -2);
    EXPECT_EQ(Settings.TopMargin, 3);
    EXPECT_EQ(Settings.PrinterCodes, "27,18" + std::string(55, ' '));
    EXPECT_EQ(Settings.PrimaryColour, 30);
    EXPECT_EQ(Settings.SecondaryColour, 0x1F);
    // Colours are written in decimal, so the kept 0x1F appears as 31, and the printer codes are
    // padded to 60 characters.
    EXPECT_EQ(ReadFileBytes("Kivora.DEF"),
              "-2\r\n3\r\n\r\n\r\nA:\r\n30\r\n31\r\n27,18" + std::string(55, ' ') + "\r\n3\r\n");

    std::vector<int> Shown = Pages("Installation: Colors", 67, 12);
    ASSERT_GE(Shown.size(), 4u);
    WindowPlace Where = PlaceOfWindow(67, 12);
    const std::string& Primary = HeadlessWaitPages[static_cast<std::size_t>(Shown[0])];
    for (int Colour = 1; Colour <= 126; ++Colour) {
        // Seventeen samples to a row, each four cells wide. Colour 18 starts the second row, and
        // colour 126 falls in the eighth row at the seventh place.
        int Row = Where.TextTop + (Colour - 1) / 17;
        int Column = Where.TextLeft + (Colour - 1) % 17 * 4;
        std::string Number = std::to_string(Colour);
        EXPECT_EQ(PageRowText(Primary, Row, Column, Column + 3), std::string(3 - Number.size(), ' ') + Number + " ")
            << Colour;
        for (int Cell = Column; Cell <= Column + 3; ++Cell) EXPECT_EQ(PageCellAttr(Primary, Cell, Row), Colour);
    }
    // The samples take text rows 1 to 8 and row 9 stays blank, which puts the prompt on row 10.
    int PromptRow = Where.TextTop + 9;
    EXPECT_EQ(RowText(Primary, PromptRow - 1, 1, 68), std::string(68, ' '));
    const std::string Prompts[3] = {"Primary color =", " Type the number of the color combination you prefer.",
                                    " Press ENTER to continue."};
    for (int Line = 0; Line < 3; ++Line)
        EXPECT_EQ(RowText(Primary, PromptRow + Line, 1, Prompts[Line].size()), Prompts[Line]);
    EXPECT_EQ(PageCellAttr(Primary, Where.TextLeft, PromptRow), 0x2F);
    EXPECT_EQ(PageCellAttr(Primary, Where.TextLeft + 14, PromptRow), 0x2F);
    EXPECT_EQ(PageCellAttr(Primary, Where.TextLeft + 16, PromptRow), 112);  // the field, at column 17
    // This page was captured before 30 was typed, so the field still shows the stored 0x2F in
    // decimal.
    EXPECT_EQ(RowText(Primary, PromptRow, 17, 2), "47");

    // The secondary prompt replaces the primary one on the same rows.
    const std::string* Secondary = nullptr;
    // The page is found by its prompt because the number of pages before it depends on how many
    // keys the primary colour took.
    for (int Index : Shown) {
        const std::string& Page = HeadlessWaitPages[static_cast<std::size_t>(Index)];
        if (RowText(Page, PromptRow, 1, 9) == "Secondary") {
            Secondary = &Page;
            break;
        }
    }
    ASSERT_NE(Secondary, nullptr);
    EXPECT_EQ(RowText(*Secondary, PromptRow, 1, 18), "Secondary color = ");
    EXPECT_EQ(RowText(*Secondary, PromptRow, 19, 2), "31");  // the field, at column 19
    EXPECT_EQ(RowText(*Secondary, PromptRow, 22, 34), " (used for help & message windows)");
    EXPECT_EQ(RowText(*Secondary, PromptRow + 1, 1, Prompts[1].size()), Prompts[1]);
    EXPECT_EQ(PageCellAttr(*Secondary, Where.TextLeft, PromptRow), 0x1F);
    EXPECT_EQ(PageCellAttr(*Secondary, Where.TextLeft + 18, PromptRow), 112);
    // The field covers columns 19 to 21, so column 22 is back in the stored secondary colour, in
    // which this prompt is drawn.
    EXPECT_EQ(PageCellAttr(*Secondary, Where.TextLeft + 21, PromptRow), 0x1F);
}
