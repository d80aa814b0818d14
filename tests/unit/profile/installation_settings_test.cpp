// The installation's settings screens with values a user must not be locked
// out by (a colour that hides every window, values from a hand-edited
// Kivora.DEF longer than their fields), and the saves the dialogue makes.
#include <gtest/gtest.h>

#include <string>
#include <sys/inotify.h>
#include <unistd.h>

#include "console/terminal_headless.h"
#include "profile/installation.h"
#include "profile/pregnancy_record.h"
#include "ui/settings.h"
#include "../test_files.h"
#include "installation_fixture.h"

namespace {
const char* const Enter = "\r";
const char* const Esc = "\x1b";
const char* const ClearField = "\x19";  // Ctrl-Y

class InstallationSettings : public Installation {
protected:
    // Enter from the name to the printer codes, the LMP date typed (it fills
    // its field and ends it): the next key is the primary colour's.
    static void KeysToTheColours() {
        Keys({Enter, "01/01/91", Enter, Enter, Enter, Enter, Enter, Enter, Enter});
    }
};

// Lines 6 and 7 of the saved Kivora.DEF.
std::string SavedColourLines() {
    std::string File = ReadFileBytes(SettingsFileName);
    std::size_t At = 0;
    for (int Line = 1; Line < 6; ++Line) At = File.find("\r\n", At) + 2;
    std::size_t End = File.find("\r\n", File.find("\r\n", At) + 2);
    return File.substr(At, End - At);
}
}  // namespace

// Deliberate: a colour whose foreground equals its background is refused with
// a beep and its field is edited again, showing the colour as it was.
TEST_F(InstallationSettings, UnreadableColourIsRefusedWithABeep) {
    KeysToTheColours();
    Keys({ClearField, "17", Enter, ClearField, "30", Enter});  // primary: blue on blue, then 30
    Keys({"256", Esc});                                        // secondary: black on black, then Esc
    Keys({" "});
    RunInstallation();
    EXPECT_EQ(Settings.PrimaryColour, 30);
    EXPECT_EQ(Settings.SecondaryColour, 112);
    EXPECT_EQ(HeadlessBellCount, 3);  // two refusals and the last window's beep
    EXPECT_EQ(SavedColourLines(), "30\r\n112");
}

// Esc at a refused colour keeps the colour as it was and ends the
// installation at once, as Esc does everywhere: the secondary colour is
// never asked.
TEST_F(InstallationSettings, EscAtARefusedColourKeepsTheOldOneAndFinishes) {
    KeysToTheColours();
    Keys({ClearField, "17", Esc});  // blue on blue
    Keys({" "});                    // for the last window; a secondary question would take it
    RunInstallation();
    EXPECT_EQ(Settings.PrimaryColour, 31);
    EXPECT_EQ(Settings.SecondaryColour, 112);
    EXPECT_EQ(HeadlessBellCount, 1);  // the last window's beep only
    EXPECT_EQ(SavedColourLines(), "31\r\n112");
}

// A negative margin is taken as entered, saved, and loaded as it was at the
// next start.
TEST_F(InstallationSettings, NegativeMarginOutlastsARestart) {
    Keys({Enter, "01/01/91", Enter, Enter, Enter, Enter, ClearField, "-5", Esc, " "});
    RunInstallation();
    EXPECT_EQ(Settings.LeftMargin, -5);
    EXPECT_EQ(ReadFileBytes(SettingsFileName).substr(0, 4), "-5\r\n");
    Settings = DefaultSettings();
    LoadSettings();
    EXPECT_EQ(Settings.LeftMargin, -5);
}

// Deliberate: Enter on a field that shows only the start of a longer value
// from a hand-edited file keeps the whole value.
TEST_F(InstallationSettings, EnterKeepsValuesLongerThanTheirFields) {
    const std::string Codes = "27,64,27,120,1,27,107,0,27,77,27,67,0,66,27,48,27,108,5,27,81,90";
    ASSERT_GT(Codes.size(), 60u);
    WriteFileBytes(SettingsFileName, "1\r\n3\r\n\r\n\r\nA:\r\n1000\r\n-100\r\n" + Codes + "\r\n3\r\n");
    LoadSettings();
    KeysToTheColours();
    Keys({Enter, Enter, " "});
    RunInstallation();
    EXPECT_EQ(Settings.PrinterCodes, Codes);
    EXPECT_EQ(Settings.PrimaryColour, 1000);
    EXPECT_EQ(Settings.SecondaryColour, -100);
    EXPECT_EQ(ReadFileBytes(SettingsFileName), "1\r\n3\r\n\r\n\r\nA:\r\n1000\r\n-100\r\n" + Codes + "\r\n3\r\n");
}

// Unusable dates save the profile with their notice; the end of the
// installation does not save it a second time.
TEST_F(InstallationSettings, UnusableDatesSaveTheProfileOnce) {
    int Watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(Watch, 0);
    // The creations of the temporary files keep two renames to one name
    // apart: inotify merges identical events that follow each other.
    ASSERT_GE(inotify_add_watch(Watch, ".", IN_CREATE | IN_MOVED_TO), 0);
    Keys({"Ann", Esc, " ", " "});
    RunInstallation();
    int ProfileSaves = 0, SettingsSaves = 0;
    alignas(inotify_event) char Events[4096];
    for (ssize_t Got; (Got = read(Watch, Events, sizeof Events)) > 0;)
        for (char* At = Events; At < Events + Got;) {
            const auto* Event = reinterpret_cast<const inotify_event*>(At);
            std::string Name = Event->len ? Event->name : "";
            if (Event->mask & IN_MOVED_TO) {
                ProfileSaves += Name == PregnancyFileName;
                SettingsSaves += Name == SettingsFileName;
            }
            At += sizeof(inotify_event) + Event->len;
        }
    close(Watch);
    EXPECT_EQ(ProfileSaves, 1);
    EXPECT_EQ(SettingsSaves, 1);
    EXPECT_EQ(ReadFileBytes(PregnancyFileName).size(), 152u);
}
