// End-to-end: kivora.dat and Kivora.DEF as a directory may hand them to the
// program: FIFOs, devices, directories and dangling links under either name,
// links planted where a temporary file might go, files reached through links,
// read-only and write-only files, another user's files in a sticky directory,
// ACLs, extended attributes and set-ID bits, temporary files a killed save
// left behind, settings with other line ends; and two programs saving in one
// directory at the same time.
// Each case ends within a few seconds (by itself at a refused start, or by
// SIGTERM at the menu after an installation that saves), touches nothing but
// the files it may, and leaves exactly the bytes expected where it saved.
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <utility>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/case_names.h"
#include "tests/e2e/report_scenario.h"
#include "tests/support/temporary_directory.h"

namespace fs = std::filesystem;

namespace {
constexpr int BoundMilliseconds = 5000;
constexpr uid_t Nobody = 65534;

// The worked example before and after the installation resolves its start:
// an Esc on the first screen finds the start from the LMP date and saves.
std::string UnresolvedProfile() {
    ProfileFields Fields = WorkedExampleProfile();
    Fields.PregnancyStart = 0;
    return PregnancyFile(Fields);
}
std::string ResolvedProfile() { return PregnancyFile(WorkedExampleProfile()); }

// Settings with a leading zero on line 1, which a save writes without it.
std::string HandWrittenSettings() { return "0" + SettingsFile(2, 4, "27"); }
std::string SavedSettings() { return SettingsFile(2, 4, "27"); }
std::string DefaultSettingsFile() { return SettingsFile(1, 3, ""); }

// One entry of a directory as lstat sees it; regular files with their bytes.
struct Entry {
    std::string Kind;  // "file", "link to ...", "fifo", "directory", "other"
    std::string Contents;
    long long Modified = 0;  // nanoseconds
    long long Size = 0;
    bool operator==(const Entry&) const = default;
};

using Snapshot = std::map<std::string, Entry>;

Snapshot TakeSnapshot(const std::string& Directory) {
    Snapshot Entries;
    for (const auto& Item : fs::directory_iterator(Directory)) {
        std::string Path = Item.path().string();
        struct stat Status;
        if (lstat(Path.c_str(), &Status) != 0) continue;
        Entry& Found = Entries[Item.path().filename().string()];
        Found.Modified = Status.st_mtim.tv_sec * 1000000000LL + Status.st_mtim.tv_nsec;
        Found.Size = Status.st_size;
        if (S_ISREG(Status.st_mode)) {
            Found.Kind = "file";
            std::ifstream File(Path, std::ios::binary);
            Found.Contents.assign(std::istreambuf_iterator<char>(File), {});
        } else if (S_ISLNK(Status.st_mode)) {
            Found.Kind = "link to " + fs::read_symlink(Item.path()).string();
        } else {
            Found.Kind = S_ISFIFO(Status.st_mode) ? "fifo" : S_ISDIR(Status.st_mode) ? "directory" : "other";
        }
    }
    return Entries;
}

std::string Describe(const Snapshot& Entries) {
    std::string Text;
    for (const auto& [Name, Found] : Entries) Text += "\n  " + Name + ": " + Found.Kind + " of " + std::to_string(Found.Size) + " bytes";
    return Text;
}

// Every entry is as it was, but the files named in Saved, which hold the given bytes.
void ExpectOnly(const Snapshot& Before, const Snapshot& After, const std::map<std::string, std::string>& Saved,
                const char* Where) {
    SCOPED_TRACE(Where);
    for (const auto& [Name, Bytes] : Saved) {
        auto Found = After.find(Name);
        ASSERT_NE(Found, After.end()) << Name << " was not saved" << Describe(After);
        EXPECT_EQ(Found->second.Kind, "file") << Name;
        EXPECT_EQ(Found->second.Contents, Bytes) << Name;
    }
    Snapshot Kept = After;
    for (const auto& Item : Saved) Kept.erase(Item.first);
    Snapshot Expected = Before;
    for (const auto& Item : Saved) Expected.erase(Item.first);
    EXPECT_TRUE(Kept == Expected) << "before:" << Describe(Before) << "\nafter:" << Describe(After);
}

struct Places {
    std::string In;       // the program's directory
    std::string Outside;  // a directory beside it that the links lead into
};

struct HostileCase {
    const char* Name;
    std::function<void(const Places&)> Plant;
    // The line on standard error when start-up stops; empty: the program runs and saves.
    std::string StartError;
    std::map<std::string, std::string> SavedIn;       // files of the program's directory and their new bytes
    std::map<std::string, std::string> SavedOutside;  // the same, outside it
    bool AsUser = false;  // run as an unprivileged user, so that permissions bind
    // With AsUser: the directory and its files stay root's instead of being
    // given to the user.
    bool OthersFiles = false;
    std::vector<std::string> Removed;                 // entries of the program's directory that must go
    std::function<void(const Places&)> Check;         // what else must hold afterwards
    mode_t Umask = 022;                               // the program's

    HostileCase(const char* Name, std::function<void(const Places&)> Plant, std::string StartError,
                std::map<std::string, std::string> SavedIn = {}, std::map<std::string, std::string> SavedOutside = {},
                bool AsUser = false)
        : Name(Name), Plant(std::move(Plant)), StartError(std::move(StartError)), SavedIn(std::move(SavedIn)),
          SavedOutside(std::move(SavedOutside)), AsUser(AsUser) {}
};

void PrintTo(const HostileCase& Case, std::ostream* Out) { *Out << Case.Name; }

HostileCase AsOthersFiles(HostileCase Case) {
    Case.OthersFiles = true;
    return Case;
}
HostileCase Removing(HostileCase Case, std::vector<std::string> Removed) {
    Case.Removed = std::move(Removed);
    return Case;
}
HostileCase Checking(HostileCase Case, std::function<void(const Places&)> Check) {
    Case.Check = std::move(Check);
    return Case;
}
HostileCase UnderUmask(HostileCase Case, mode_t Umask) {
    Case.Umask = Umask;
    return Case;
}

void Write(const std::string& Path, const std::string& Bytes) { std::ofstream(Path, std::ios::binary) << Bytes; }

std::string In(const Places& P, const char* Name) { return P.In + "/" + Name; }
std::string Out(const Places& P, const char* Name) { return P.Outside + "/" + Name; }

// kivora.dat is the worked example, still to be resolved; Kivora.DEF as given.
std::function<void(const Places&)> WithSettings(std::function<void(const Places&)> Settings) {
    return [Settings](const Places& P) {
        Write(In(P, "kivora.dat"), UnresolvedProfile());
        Settings(P);
    };
}

// Links at the old fixed temporary name and at the names the pattern of the
// temporary files makes easy to guess, all leading to a file outside.
void PlantTemporaryLinks(const Places& P, const std::string& Name) {
    Write(Out(P, "victim"), "victim");
    for (const char* Suffix : {".tmp", ".tmp-", ".tmp-AAAAAAAA", ".tmp-00000000", ".1.tmp"})
        symlink(Out(P, "victim").c_str(), (P.In + "/" + Name + Suffix).c_str());
}

// What getfacl lists for a file, without its header.
std::string AccessList(const std::string& Path) {
    std::string Command = "getfacl --omit-header --absolute-names '" + Path + "' 2>&1";
    std::string Text;
    if (FILE* Pipe = popen(Command.c_str(), "r")) {
        char Buffer[256];
        for (std::size_t Got; (Got = fread(Buffer, 1, sizeof Buffer, Pipe)) > 0;) Text.append(Buffer, Got);
        pclose(Pipe);
    }
    return Text;
}

std::string Note(const std::string& Path) {
    char Value[64];
    ssize_t Got = getxattr(Path.c_str(), "user.note", Value, sizeof Value);
    return Got < 0 ? "(none)" : std::string(Value, static_cast<std::size_t>(Got));
}

// A file of the name a save's temporary file has, last written Minutes ago.
void Leftover(const std::string& Path, int Minutes) {
    Write(Path, "left over");
    struct timespec Times[2] = {{time(nullptr) - Minutes * 60, 0}, {time(nullptr) - Minutes * 60, 0}};
    utimensat(AT_FDCWD, Path.c_str(), Times, AT_SYMLINK_NOFOLLOW);
}

// "{dir}" stands for the program's directory: every message names the full path.
const std::string CannotCreate = "kivora: run-time error: cannot create {dir}/kivora.dat: ";
const std::string CannotOpen = "kivora: run-time error: cannot open {dir}/kivora.dat: ";

std::string InDirectory(std::string Text, const std::string& Directory) {
    for (std::size_t At; (At = Text.find("{dir}")) != std::string::npos;) Text.replace(At, 5, Directory);
    return Text;
}

mode_t ModeOf(const std::string& Path) {
    struct stat Status;
    return stat(Path.c_str(), &Status) == 0 ? Status.st_mode & 07777 : 0;
}

uid_t OwnerOf(const std::string& Path) {
    struct stat Status;
    return stat(Path.c_str(), &Status) == 0 ? Status.st_uid : static_cast<uid_t>(-1);
}

// Both files new, as the installation saves them.
std::map<std::string, std::string> NewFilesSaved() {
    return {{"kivora.dat", PregnancyFile(ProfileFields{})}, {"Kivora.DEF", DefaultSettingsFile()}};
}

std::vector<HostileCase> HostileCases() {
    return {
        {"DataFifo", [](const Places& P) { mkfifo(In(P, "kivora.dat").c_str(), 0644); }, CannotCreate + "not a regular file"},
        {"DataLinkToFifo",
         [](const Places& P) {
             mkfifo(Out(P, "fifo").c_str(), 0644);
             symlink(Out(P, "fifo").c_str(), In(P, "kivora.dat").c_str());
         },
         CannotCreate + "not a regular file"},
        {"DataLinkToDevZero", [](const Places& P) { symlink("/dev/zero", In(P, "kivora.dat").c_str()); },
         CannotCreate + "not a regular file"},
        {"DataDirectory", [](const Places& P) { mkdir(In(P, "kivora.dat").c_str(), 0755); },
         CannotCreate + "Is a directory"},
        {"DataDanglingLink", [](const Places& P) { symlink(Out(P, "missing").c_str(), In(P, "kivora.dat").c_str()); },
         CannotCreate + "not a regular file"},
        {"DataReadOnly",
         [](const Places& P) {
             Write(In(P, "kivora.dat"), ResolvedProfile());
             chmod(In(P, "kivora.dat").c_str(), 0444);
         },
         CannotOpen + "Permission denied", {}, {}, true},
        // A file the user may write but not read stops start-up the same way: it
        // is never emptied for a fresh profile.
        {"DataWriteOnly",
         [](const Places& P) {
             Write(In(P, "kivora.dat"), ResolvedProfile());
             chmod(In(P, "kivora.dat").c_str(), 0200);
         },
         CannotOpen + "Permission denied", {}, {}, true},
        {"DataPlantedTemporaryLinks",
         [](const Places& P) {
             Write(In(P, "kivora.dat"), UnresolvedProfile());
             PlantTemporaryLinks(P, "kivora.dat");
         },
         "", {{"kivora.dat", ResolvedProfile()}, {"Kivora.DEF", DefaultSettingsFile()}}},
        // The record and the bytes after it reach the link's target; the link stays.
        {"DataLinked",
         [](const Places& P) {
             Write(Out(P, "profile"), UnresolvedProfile() + "TAIL");
             symlink(Out(P, "profile").c_str(), In(P, "kivora.dat").c_str());
         },
         "", {{"Kivora.DEF", DefaultSettingsFile()}}, {{"profile", ResolvedProfile() + "TAIL"}}},
        {"SettingsFifo", WithSettings([](const Places& P) { mkfifo(In(P, "Kivora.DEF").c_str(), 0644); }), "",
         {{"kivora.dat", ResolvedProfile()}}},
        {"SettingsLinkToFifo", WithSettings([](const Places& P) {
             mkfifo(Out(P, "fifo").c_str(), 0644);
             symlink(Out(P, "fifo").c_str(), In(P, "Kivora.DEF").c_str());
         }),
         "", {{"kivora.dat", ResolvedProfile()}}},
        {"SettingsLinkToDevZero",
         WithSettings([](const Places& P) { symlink("/dev/zero", In(P, "Kivora.DEF").c_str()); }), "",
         {{"kivora.dat", ResolvedProfile()}}},
        {"SettingsDirectory", WithSettings([](const Places& P) { mkdir(In(P, "Kivora.DEF").c_str(), 0755); }), "",
         {{"kivora.dat", ResolvedProfile()}}},
        {"SettingsDanglingLink",
         WithSettings([](const Places& P) { symlink(Out(P, "missing").c_str(), In(P, "Kivora.DEF").c_str()); }), "",
         {{"kivora.dat", ResolvedProfile()}}},
        {"SettingsReadOnly", WithSettings([](const Places& P) {
             Write(In(P, "Kivora.DEF"), HandWrittenSettings());
             chmod(In(P, "Kivora.DEF").c_str(), 0444);
         }),
         "", {{"kivora.dat", ResolvedProfile()}}, {}, true},
        {"SettingsPlantedTemporaryLinks", WithSettings([](const Places& P) {
             Write(In(P, "Kivora.DEF"), HandWrittenSettings());
             PlantTemporaryLinks(P, "Kivora.DEF");
         }),
         "", {{"kivora.dat", ResolvedProfile()}, {"Kivora.DEF", SavedSettings()}}},
        {"SettingsLinked", WithSettings([](const Places& P) {
             Write(Out(P, "settings"), HandWrittenSettings());
             symlink(Out(P, "settings").c_str(), In(P, "Kivora.DEF").c_str());
         }),
         "", {{"kivora.dat", ResolvedProfile()}}, {{"settings", SavedSettings()}}},
        // Unreadable: all defaults, and the file is never saved over.
        {"SettingsWriteOnly", WithSettings([](const Places& P) {
             Write(In(P, "Kivora.DEF"), HandWrittenSettings());
             chmod(In(P, "Kivora.DEF").c_str(), 0200);
         }),
         "", {{"kivora.dat", ResolvedProfile()}}, {}, true},
        // Values read from LF lines are saved with CR LF.
        {"SettingsWithLineFeeds", WithSettings([](const Places& P) {
             std::string Lines = SavedSettings();
             for (std::size_t At; (At = Lines.find('\r')) != std::string::npos;) Lines.erase(At, 1);
             Write(In(P, "Kivora.DEF"), Lines);
         }),
         "", {{"kivora.dat", ResolvedProfile()}, {"Kivora.DEF", SavedSettings()}}},
        // Root's files that anyone may write, in a directory anyone may write
        // to but only an owner may rename over: both are rewritten in place.
        AsOthersFiles({"OthersFilesInStickyDirectory", WithSettings([](const Places& P) {
                           Write(In(P, "Kivora.DEF"), HandWrittenSettings());
                           chmod(In(P, "kivora.dat").c_str(), 0666);
                           chmod(In(P, "Kivora.DEF").c_str(), 0666);
                           chmod(P.In.c_str(), 01777);
                       }),
                       "", {{"kivora.dat", ResolvedProfile()}, {"Kivora.DEF", SavedSettings()}}, {}, true}),
        Checking({"DataWithAclAndAttribute",
                  [](const Places& P) {
                      Write(In(P, "kivora.dat"), UnresolvedProfile());
                      chmod(In(P, "kivora.dat").c_str(), 0640);
                      std::string Command = "setfacl -m u:1234:rw '" + In(P, "kivora.dat") + "'";
                      ASSERT_EQ(std::system(Command.c_str()), 0);
                      ASSERT_EQ(setxattr(In(P, "kivora.dat").c_str(), "user.note", "kept", 4, 0), 0);
                  },
                  "", {{"kivora.dat", ResolvedProfile()}, {"Kivora.DEF", DefaultSettingsFile()}}},
                 [](const Places& P) {
                     EXPECT_EQ(AccessList(In(P, "kivora.dat")),
                               "user::rw-\nuser:1234:rw-\ngroup::r--\nmask::rw-\nother::---\n\n");
                     EXPECT_EQ(Note(In(P, "kivora.dat")), "kept");
                 }),
        // Saved by its owner, who is not root: a write would clear the bits.
        Checking({"DataSetId",
                  [](const Places& P) {
                      Write(In(P, "kivora.dat"), UnresolvedProfile());
                      chmod(In(P, "kivora.dat").c_str(), 06755);
                  },
                  "", {{"kivora.dat", ResolvedProfile()}, {"Kivora.DEF", DefaultSettingsFile()}}, {}, true},
                 [](const Places& P) {
                     struct stat Status;
                     ASSERT_EQ(stat(In(P, "kivora.dat").c_str(), &Status), 0);
                     EXPECT_EQ(Status.st_mode & 07777, 06755u);
                 }),
        // Only our own temporary files older than ten minutes go, at start-up.
        Removing({"LeftoverTemporaryFiles",
                  [](const Places& P) {
                      Write(In(P, "kivora.dat"), UnresolvedProfile());
                      Leftover(In(P, "kivora.dat.tmp-Stale123"), 11);
                      Leftover(In(P, "Kivora.DEF.tmp-Stale456"), 60);
                      Leftover(In(P, "kivora.dat.tmp-Fresh123"), 1);
                      Leftover(In(P, "kivora.dat.tmp-Stale12"), 11);       // not the pattern
                      Leftover(In(P, "kivora.dat.tmp-Stale123.old"), 11);  // nor this
                      Leftover(In(P, "kivora.dat.tmp-Others12"), 11);
                      lchown(In(P, "kivora.dat.tmp-Others12").c_str(), Nobody, Nobody);
                      mkdir(In(P, "Kivora.DEF.tmp-Directo").c_str(), 0755);
                  },
                  "", {{"kivora.dat", ResolvedProfile()}, {"Kivora.DEF", DefaultSettingsFile()}}},
                 {"kivora.dat.tmp-Stale123", "Kivora.DEF.tmp-Stale456"}),
        // New files are the user's alone, whatever the umask.
        UnderUmask(Checking({"NewFilesUmask022", [](const Places&) {}, "", NewFilesSaved()},
                            [](const Places& P) {
                                EXPECT_EQ(ModeOf(In(P, "kivora.dat")), 0600u);
                                EXPECT_EQ(ModeOf(In(P, "Kivora.DEF")), 0600u);
                            }),
                   022),
        UnderUmask(Checking({"NewFilesUmask077", [](const Places&) {}, "", NewFilesSaved()},
                            [](const Places& P) {
                                EXPECT_EQ(ModeOf(In(P, "kivora.dat")), 0600u);
                                EXPECT_EQ(ModeOf(In(P, "Kivora.DEF")), 0600u);
                            }),
                   077),
        // A directory's default ACL decides, as for any new file there.
        Checking({"NewFilesUnderDefaultAcl",
                  [](const Places& P) {
                      std::string Command = "setfacl -d -m u::rw,u:1234:r,g::-,o::- '" + P.In + "'";
                      ASSERT_EQ(std::system(Command.c_str()), 0);
                  },
                  "", NewFilesSaved()},
                 [](const Places& P) {
                     for (const char* Name : {"kivora.dat", "Kivora.DEF"}) {
                         EXPECT_EQ(AccessList(In(P, Name)), "user::rw-\nuser:1234:r--\ngroup::---\nmask::r--\nother::---\n\n")
                             << Name;
                     }
                 }),
        // The owner let a second user in through an ACL entry, in a directory
        // where a rename would work: the file stays hers.
        AsOthersFiles(Checking({"DataGrantedToSecondUser",
                                [](const Places& P) {
                                    Write(In(P, "kivora.dat"), UnresolvedProfile());
                                    chmod(In(P, "kivora.dat").c_str(), 0600);
                                    std::string Command = "setfacl -m u:65534:rw '" + In(P, "kivora.dat") + "'";
                                    ASSERT_EQ(std::system(Command.c_str()), 0);
                                    Write(In(P, "Kivora.DEF"), SavedSettings());
                                    chmod(In(P, "Kivora.DEF").c_str(), 0660);
                                    chown(In(P, "Kivora.DEF").c_str(), 0, Nobody);  // granted through the group
                                    chmod(P.In.c_str(), 0777);
                                },
                                "", {{"kivora.dat", ResolvedProfile()}, {"Kivora.DEF", SavedSettings()}}, {}, true},
                               [](const Places& P) {
                                   EXPECT_EQ(OwnerOf(In(P, "kivora.dat")), 0u);
                                   EXPECT_EQ(OwnerOf(In(P, "Kivora.DEF")), 0u);
                                   EXPECT_EQ(AccessList(In(P, "kivora.dat")),
                                             "user::rw-\nuser:nobody:rw-\ngroup::---\nmask::rw-\nother::---\n\n");
                               })),
        // Another user's link in a sticky directory others may write (as
        // /tmp is) is not followed, even by root: its target stays untouched.
        {"DataForeignLinkInStickyDirectory",
         [](const Places& P) {
             Write(Out(P, "profile"), ResolvedProfile());
             symlink(Out(P, "profile").c_str(), In(P, "kivora.dat").c_str());
             lchown(In(P, "kivora.dat").c_str(), Nobody, Nobody);
             chmod(P.In.c_str(), 01777);
         },
         CannotOpen + "a symbolic link owned by another user in a directory others may write; not followed"},
    };
}

// The program's directory and everything in it given to the unprivileged
// user, whose permissions then apply; the directory outside stays root's.
// Each file keeps its mode (a change of owner clears the set-ID bits).
void GiveToUser(const std::string& Directory) {
    if (lchown(Directory.c_str(), Nobody, Nobody) != 0) return;
    for (const auto& Item : fs::directory_iterator(Directory)) {
        struct stat Status;
        if (lstat(Item.path().c_str(), &Status) != 0 || lchown(Item.path().c_str(), Nobody, Nobody) != 0) return;
        if (!S_ISLNK(Status.st_mode)) chmod(Item.path().c_str(), Status.st_mode & 07777);
    }
}

void RunAsUser(TerminalOptions& Options) {
    std::string Program = Options.Program;
    Options.Program = "/usr/bin/setpriv";
    Options.Arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", Program};
}

class HostileFiles : public testing::TestWithParam<HostileCase> {
protected:
    void SetUp() override {
        Outside = MakeTemporaryDirectory("kivora-outside-");
        ASSERT_NE(Outside, "");
        chmod(Outside.c_str(), 0755);
    }
    void TearDown() override { RemoveDirectoryTree(Outside); }
    std::string Outside;
};
}  // namespace

TEST_P(HostileFiles, NeverHangsAndTouchesOnlyItsFiles) {
    const HostileCase& Case = GetParam();
    TerminalOptions Options;
    Options.Date = WorkedExampleDate;
    Options.HomeIsDirectory = true;
    // The clock library would make its shared memory as root in setpriv and
    // then be refused it in the program: these cases run on the real clock.
    // So do the cases of files' ages: the library moves the program's clock,
    // not the times of the files.
    if (Case.AsUser || !Case.Removed.empty()) Options.Date.clear();
    bool AsUser = Case.AsUser && geteuid() == 0;
    if (AsUser) RunAsUser(Options);
    Snapshot InBefore, OutsideBefore;
    Options.Prepare = [&](const std::string& Directory) {
        Places Where{Directory, Outside};
        Case.Plant(Where);
        if (AsUser && !Case.OthersFiles) GiveToUser(Directory);
        InBefore = TakeSnapshot(Directory);
        OutsideBefore = TakeSnapshot(Outside);
    };
    TerminalSession Session;
    mode_t Mask = umask(Case.Umask);  // the program inherits it
    bool Started = StartProgram(Session, Options);
    umask(Mask);
    ASSERT_TRUE(Started) << Session.Failure;
    // Settings saved nowhere are said to be unsaved after the installation.
    const bool SettingsSaved = Case.SavedIn.count("Kivora.DEF") || Case.SavedOutside.count("settings");

    if (!Case.StartError.empty()) {
        ASSERT_TRUE(WaitForExit(Session, BoundMilliseconds)) << "hangs at start-up" << ScreenDump(Session);
        EXPECT_EQ(ExitCode(Session), 2) << DescribeEnding(Session);
        EXPECT_EQ(ErrorLines(Session), std::vector<std::string>{InDirectory(Case.StartError, Session.Directory)});
    } else {
        ASSERT_TRUE(WaitUntil(Session, MenuShown, BoundMilliseconds)) << "hangs at start-up" << ScreenDump(Session);
        TypeText(Session, "I");
        ASSERT_TRUE(WaitUntil(Session, [](TerminalSession& S) { return ScreenShows(S, "[ Installation: Your Name ]"); },
                              BoundMilliseconds))
            << ScreenDump(Session);
        PressEscape(Session);
        // On the real clock the example's start is long past: the notice comes, then the saves.
        auto Answered = [](TerminalSession& S) {
            return ScreenShows(S, "Installation Completed") || ScreenShows(S, "Problem: Invalid Dates");
        };
        ASSERT_TRUE(WaitUntil(Session, Answered, BoundMilliseconds)) << ScreenDump(Session);
        if (ScreenShows(Session, "Problem: Invalid Dates")) PressEnter(Session);
        ASSERT_TRUE(WaitUntil(Session, [](TerminalSession& S) { return ScreenShows(S, "Installation Completed"); },
                              BoundMilliseconds))
            << "hangs saving" << ScreenDump(Session);
        PressEnter(Session);
        if (!SettingsSaved) {
            ASSERT_TRUE(WaitUntil(Session, [](TerminalSession& S) { return ScreenShows(S, "Settings Not Saved"); },
                                  BoundMilliseconds))
                << ScreenDump(Session);
            EXPECT_TRUE(ScreenShows(Session, "The settings could not be saved:")) << ScreenDump(Session);
            if (Case.Name == std::string("SettingsReadOnly")) {
                EXPECT_TRUE(ScreenShows(Session, "Kivora.DEF: Permission denied")) << ScreenDump(Session);
            }
            PressEnter(Session);
        }
        ASSERT_TRUE(WaitUntil(Session, MenuShown, BoundMilliseconds)) << ScreenDump(Session);
        SendSignal(Session, SIGTERM);
        ASSERT_TRUE(WaitForExit(Session, BoundMilliseconds)) << "SIGTERM did not end it" << ScreenDump(Session);
        EXPECT_EQ(ExitCode(Session), 128 + SIGTERM) << DescribeEnding(Session);
        EXPECT_EQ(Session.ErrorOutput, "");
    }
    EXPECT_FALSE(Session.AlternateScreen) << "the terminal was not given back";
    EXPECT_TRUE(Session.CursorVisible);
    // Exact bytes everywhere: nothing outside touched (its times included),
    // nothing larger than the record written, links and FIFOs still in place.
    Snapshot InAfter = TakeSnapshot(Session.Directory);
    for (const std::string& Name : Case.Removed) {
        EXPECT_EQ(InAfter.count(Name), 0u) << Name << " is still there";
        InBefore.erase(Name);
    }
    ExpectOnly(InBefore, InAfter, Case.SavedIn, "the program's directory");
    if (Case.Check) Case.Check(Places{Session.Directory, Outside});
    ExpectOnly(OutsideBefore, TakeSnapshot(Outside), Case.SavedOutside, "the directory outside");
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFiles, testing::ValuesIn(HostileCases()),
                         NamedAfterCase());

// ---------------------------------------------------------------------------
// Two programs in one directory, saving at the same moment: neither fails,
// each file on disk is one program's whole save, and no temporary file is left.

namespace {
// The example renamed; the bytes past a shorter name's length stay as they were.
std::string ProfileNamed(const std::string& Name) {
    std::string Image = ResolvedProfile();
    Image[51] = static_cast<char>(Name.size());
    Image.replace(52, Name.size(), Name);
    return Image;
}

bool Shows(TerminalSession& Session, const char* Text) {
    return WaitUntil(Session, [Text](TerminalSession& S) { return ScreenShows(S, Text); });
}

// Types a new name and goes on to the next screen, ready for the Esc that ends and saves.
void NameThenWait(TerminalSession& Session, const std::string& Name) {
    ASSERT_TRUE(WaitUntil(Session, MenuShown)) << ScreenDump(Session);
    TypeText(Session, "I");
    ASSERT_TRUE(Shows(Session, "[ Installation: Your Name ]")) << ScreenDump(Session);
    TypeText(Session, Name);
    PressEnter(Session);
    ASSERT_TRUE(Shows(Session, "Installation: LMP")) << ScreenDump(Session);
}
}  // namespace

TEST(HostileFilesTwoPrograms, SavingAtOnceLeavesOneWholeSave) {
    TerminalOptions First;
    First.Date = WorkedExampleDate;
    First.Files = {{"kivora.dat", UnresolvedProfile()}, {"Kivora.DEF", HandWrittenSettings()}};
    TerminalSession One;
    ASSERT_TRUE(StartProgram(One, First)) << One.Failure;
    // The second program works in the first one's directory.
    TerminalOptions Second;
    Second.Date = WorkedExampleDate;
    Second.Arguments = {"-c", "cd '" + One.Directory + "' && exec '" + Second.Program + "'"};
    Second.Program = "/bin/sh";
    TerminalSession Two;
    ASSERT_TRUE(StartProgram(Two, Second)) << Two.Failure;

    for (int Round = 1; Round <= 3; ++Round) {
        SCOPED_TRACE("round " + std::to_string(Round));
        // Five letters, as many as the name they are typed over.
        std::string NameOne = "Ann" + std::to_string(Round) + "a", NameTwo = "Bea" + std::to_string(Round) + "b";
        NameThenWait(One, NameOne);
        NameThenWait(Two, NameTwo);
        SendBytes(One, "\x1b");
        SendBytes(Two, "\x1b");
        ASSERT_TRUE(Shows(One, "Installation Completed")) << ScreenDump(One);
        ASSERT_TRUE(Shows(Two, "Installation Completed")) << ScreenDump(Two);
        std::string Profile, Settings;
        ASSERT_TRUE(ReadFileBytes(One, "kivora.dat", Profile));
        EXPECT_TRUE(Profile == ProfileNamed(NameOne) || Profile == ProfileNamed(NameTwo))
            << "kivora.dat is neither program's save: " << Profile.size() << " bytes, name "
            << Profile.substr(51, 8);
        ASSERT_TRUE(ReadFileBytes(One, "Kivora.DEF", Settings));
        EXPECT_EQ(Settings, SavedSettings());
        EXPECT_EQ(DirectoryEntries(One), (std::vector<std::string>{"Kivora.DEF", "kivora.dat"}));
        PressEnter(One);
        PressEnter(Two);
    }
    for (TerminalSession* Session : {&One, &Two}) {
        ASSERT_TRUE(WaitUntil(*Session, MenuShown)) << ScreenDump(*Session);
        TypeText(*Session, "E");
        ASSERT_TRUE(WaitForExit(*Session)) << ScreenDump(*Session);
        EXPECT_EQ(ExitCode(*Session), 0) << DescribeEnding(*Session);
        EXPECT_EQ(Session->ErrorOutput, "");
    }
}

// ---------------------------------------------------------------------------
// A settings file that was there and could not be taken (damaged here: a
// letter for the margin) is named on standard error at exit, once the
// terminal is the shell's again: with the installation, it has been replaced.

namespace {
struct DamagedCase {
    const char* Name;
    bool Install;
    const char* Ending;  // of the line after the file's path
};
void PrintTo(const DamagedCase& Case, std::ostream* Out) { *Out << Case.Name; }

const DamagedCase DamagedCases[] = {
    {"LeftAsItIs", false, " was not read (damaged): the defaults were used; the next save of the settings replaces it\n"},
    {"ReplacedByTheInstallation", true, " was not read (damaged): the defaults were used, and the file was replaced\n"},
};

class DamagedSettings : public testing::TestWithParam<DamagedCase> {};
}  // namespace

TEST_P(DamagedSettings, AreNamedAtExit) {
    const DamagedCase& Case = GetParam();
    const std::string Damaged = "x\r\n3\r\n\r\n\r\nA:\r\n31\r\n112\r\n\r\n3\r\n";
    TerminalOptions Options;
    Options.Date = WorkedExampleDate;
    Options.Files = {{"kivora.dat", ResolvedProfile()}, {"Kivora.DEF", Damaged}};
    TerminalSession Session;
    ASSERT_TRUE(StartProgram(Session, Options)) << Session.Failure;
    ASSERT_TRUE(WaitUntil(Session, MenuShown, BoundMilliseconds)) << ScreenDump(Session);
    if (Case.Install) {
        TypeText(Session, "I");
        ASSERT_TRUE(Shows(Session, "[ Installation: Your Name ]")) << ScreenDump(Session);
        PressEscape(Session);
        ASSERT_TRUE(Shows(Session, "Installation Completed")) << ScreenDump(Session);
        PressEnter(Session);
        ASSERT_TRUE(WaitUntil(Session, MenuShown, BoundMilliseconds)) << ScreenDump(Session);
    }
    // Nothing is said while the program runs.
    EXPECT_EQ(Session.ErrorOutput, "");
    TypeText(Session, "E");
    ASSERT_TRUE(WaitForExit(Session, BoundMilliseconds)) << ScreenDump(Session);
    EXPECT_EQ(ExitCode(Session), 0) << DescribeEnding(Session);
    EXPECT_EQ(Session.ErrorOutput, "kivora: " + Session.Directory + "/Kivora.DEF" + Case.Ending);
    std::string Settings;
    ASSERT_TRUE(ReadFileBytes(Session, "Kivora.DEF", Settings));
    EXPECT_EQ(Settings, Case.Install ? DefaultSettingsFile() : Damaged);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedSettings, testing::ValuesIn(DamagedCases), NamedAfterCase());
