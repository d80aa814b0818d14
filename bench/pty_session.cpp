// The benchmarks' pseudo-terminal runner: fork and exec in a pty, read and
// count its output, feed libvterm, reap with wait4. See pty_session.h.
#include "bench/pty_session.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

// Launches one program on a pseudo-terminal and drives it from a single thread. StartSession
// prepares the directory, environment and emulator before forking, and the waits then loop over
// Pump, the one place where output is read, counted and fed to libvterm. Replies from the emulator
// gather in the session and go back through WriteAll, while screen queries look only at the
// emulator's cells. Master at -1 means the terminal is closed and Ended means the process is
// reaped; these come in either order, so the waits check both.
extern char** environ;

static const char* const FakeTimeLibraries[] = {
    "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
    "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
    "/usr/lib/faketime/libfaketime.so.1",
    "/usr/local/lib/faketime/libfaketime.so.1",
};

// Takes the first readable path in list order; an empty result makes StartSession fail when a date
// was asked for.
static std::string FindFakeTimeLibrary() {
    for (const char* Path : FakeTimeLibraries)
        if (access(Path, R_OK) == 0) return Path;
    return {};
}

// libvterm calls this from inside vterm_input_write, so it only stores the bytes; Pump sends them
// once parsing has returned.
static void CollectReplies(const char* Bytes, size_t Length, void* User) {
    static_cast<PtySession*>(User)->Replies.append(Bytes, Length);
}

// The parent's environment with the terminal, locale and time zone fixed; the
// home directory is the session's own, so no personal settings file is read.
static std::vector<std::string> ChildEnvironment(const PtySession& Session, const SessionOptions& Options,
                                                 const std::string& FakeTimeLibrary) {
    // Matched as prefixes: "TERM=" drops just that variable, while "FAKETIME" without the equals
    // sign also drops names such as FAKETIME_DONT_FAKE_MONOTONIC. Dropping them first also keeps
    // the entries added below from appearing twice.
    static const char* const Dropped[] = {"TERM=",    "LANG=",      "LC_ALL=",  "TZ=",         "HOME=",
                                          "COLUMNS=", "LINES=",     "TERMINFO=", "TERMCAP=",   "ESCDELAY=",
                                          "DIALOGRC=", "LD_PRELOAD=", "FAKETIME", "NCURSES_"};
    std::vector<std::string> Environment;
    for (char** Entry = environ; *Entry != nullptr; ++Entry) {
        std::string Text = *Entry;
        bool Drop = false;
        for (const char* Prefix : Dropped)
            if (Text.rfind(Prefix, 0) == 0) Drop = true;
        if (!Drop) Environment.push_back(Text);
    }
    Environment.push_back("TERM=xterm-256color");
    Environment.push_back("LANG=C.UTF-8");
    Environment.push_back("LC_ALL=C.UTF-8");
    Environment.push_back("TZ=UTC");
    Environment.push_back("HOME=" + Session.Directory);
    if (!Options.Date.empty()) {
        Environment.push_back("LD_PRELOAD=" + FakeTimeLibrary);
        // Date "1991-03-04" gives "@1991-03-04 12:00:00"; the @ makes the faked clock start there
        // and run on instead of standing still.
        Environment.push_back("FAKETIME=@" + Options.Date + " 12:00:00");
        Environment.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
    }
    return Environment;
}

static bool MakeDirectory(PtySession& Session, const SessionOptions& Options) {
    char Template[] = "/tmp/kivora-bench-XXXXXX";
    if (mkdtemp(Template) == nullptr) {
        Session.Failure = std::string("mkdtemp: ") + std::strerror(errno);
        return false;
    }
    // mkdtemp has filled in the X's in place. The name is stored before any file is written, so
    // the destructor removes the directory even if a write fails.
    Session.Directory = Template;
    for (const SessionFile& File : Options.Files) {
        std::ofstream Stream(Session.Directory + "/" + File.Name, std::ios::binary);
        Stream.write(File.Contents.data(), static_cast<std::streamsize>(File.Contents.size()));
        // A failed open leaves the stream bad too, so a name in a subdirectory that does not exist
        // ends here.
        if (!Stream) {
            Session.Failure = "cannot write " + File.Name;
            return false;
        }
    }
    return true;
}

bool StartSession(PtySession& Session, const SessionOptions& Options) {
    if (Options.Arguments.empty()) {
        Session.Failure = "no program";
        return false;
    }
    if (!MakeDirectory(Session, Options)) return false;
    std::string FakeTimeLibrary;
    if (!Options.Date.empty()) {
        FakeTimeLibrary = FindFakeTimeLibrary();
        if (FakeTimeLibrary.empty()) {
            Session.Failure = "libfaketime.so.1 not found (install faketime)";
            return false;
        }
    }
    // Everything the child needs is made here, so that between fork and exec
    // it only changes directory, moves standard error and execs.
    std::vector<std::string> Environment = ChildEnvironment(Session, Options, FakeTimeLibrary);
    // These pointers refer into the strings of Environment, which must not change or go away
    // before execve. The closing null marks the end of the array, as for ArgumentPointers below.
    std::vector<char*> EnvironmentPointers;
    for (std::string& Entry : Environment) EnvironmentPointers.push_back(Entry.data());
    EnvironmentPointers.push_back(nullptr);
    std::vector<std::string> Arguments = Options.Arguments;
    std::vector<char*> ArgumentPointers;
    for (std::string& Argument : Arguments) ArgumentPointers.push_back(Argument.data());
    ArgumentPointers.push_back(nullptr);
    std::string ErrorPath = Session.Directory + "/.stderr";
    // Close-on-exec applies to this descriptor only; the copy dup2 makes as standard error stays
    // open in the program.
    int ErrorFile = open(ErrorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (ErrorFile < 0) {
        Session.Failure = std::string("cannot create ") + ErrorPath + ": " + std::strerror(errno);
        return false;
    }

    // The size must agree with Size below and with the 80 columns and 25 rows that the text
    // functions walk.
    Session.Terminal = vterm_new(25, 80);
    vterm_set_utf8(Session.Terminal, 1);
    // The emulator keeps the session's address, so the session must stay where it is until
    // vterm_free.
    vterm_output_set_callback(Session.Terminal, CollectReplies, &Session);
    Session.Screen = vterm_obtain_screen(Session.Terminal);
    vterm_screen_enable_altscreen(Session.Screen, 1);
    vterm_screen_reset(Session.Screen, 1);

    winsize Size = {};
    Size.ws_row = 25;
    Size.ws_col = 80;
    int Master = -1;
    Session.Forked = BenchClock::now();
    pid_t Child = forkpty(&Master, nullptr, nullptr, &Size);
    if (Child == 0) {
        dup2(ErrorFile, STDERR_FILENO);
        // The path is resolved after this change of directory and execve does not search PATH, so
        // a relative program path is looked up in the session's directory.
        if (chdir(Session.Directory.c_str()) != 0) _exit(126);
        // A signal mask survives both fork and exec, so one blocked in the bench would otherwise
        // stay blocked in the program.
        sigset_t None;
        sigemptyset(&None);
        sigprocmask(SIG_SETMASK, &None, nullptr);
        execve(ArgumentPointers[0], ArgumentPointers.data(), EnvironmentPointers.data());
        // A failed exec does not make StartSession fail: the parent sees a child that ended with
        // exit code 127, or 126 for the directory. _exit skips the exit handlers and buffered
        // output copied from the parent.
        _exit(127);
    }
    close(ErrorFile);
    if (Child < 0) {
        Session.Failure = std::string("forkpty: ") + std::strerror(errno);
        return false;
    }
    Session.Child = Child;
    Session.Master = Master;
    // Non-blocking, so that a program that stops reading its input cannot hang WriteAll past its
    // deadline.
    fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);
    // Keeps children started later from inheriting this master and holding the terminal open.
    fcntl(Master, F_SETFD, FD_CLOEXEC);
    Session.LastOutput = Session.LastInput = BenchClock::now();
    return true;
}

static void CloseMaster(PtySession& Session) {
    if (Session.Master >= 0) close(Session.Master);
    Session.Master = -1;
}

// Does nothing once the child is reaped, since its process number may then belong to another
// process. Without Block, wait4 returns 0 for a running child and the session is left as it was.
static void Reap(PtySession& Session, bool Block) {
    if (Session.Ended || Session.Child < 0) return;
    int Status = 0;
    pid_t Result = wait4(Session.Child, &Status, Block ? 0 : WNOHANG, &Session.Usage);
    if (Result == Session.Child) {
        Session.Ended = true;
        Session.Status = Status;
    }
}

static void WriteAll(PtySession& Session, const std::string& Bytes);

// Reads what has come, waiting up to Milliseconds for the first of it.
static void Pump(PtySession& Session, int Milliseconds) {
    if (Session.Master < 0) {
        Reap(Session, false);
        // With no descriptor left to poll, a short sleep keeps the waiting loops from spinning,
        // and the 5 ms cap lets them notice the end soon.
        if (!Session.Ended && Milliseconds > 0) usleep(static_cast<useconds_t>(std::min(Milliseconds, 5)) * 1000);
        return;
    }
    pollfd Watched = {Session.Master, POLLIN, 0};
    // poll also reports a hang-up, though only POLLIN is asked for; the read below then tells the
    // remaining output from the end.
    if (poll(&Watched, 1, Milliseconds) > 0) {
        char Buffer[65536];
        ssize_t Got = read(Session.Master, Buffer, sizeof Buffer);
        if (Got > 0) {
            Session.BytesRead += static_cast<unsigned long long>(Got);
            Session.LastOutput = BenchClock::now();
            vterm_input_write(Session.Terminal, Buffer, static_cast<size_t>(Got));
            if (!Session.Replies.empty()) {
                std::string Replies;
                // Emptied before writing, so no reply is sent twice, even if WriteAll gives up
                // part way.
                Replies.swap(Session.Replies);
                WriteAll(Session, Replies);
            }
        } else if (Got == 0 || (errno != EAGAIN && errno != EINTR)) {
            CloseMaster(Session);  // EIO: the program's side has closed
        }
    }
    Reap(Session, false);
}

// Continues after partial writes, and gives up without setting Failure when the deadline passes,
// the terminal closes or another error comes.
static void WriteAll(PtySession& Session, const std::string& Bytes) {
    std::size_t Done = 0;
    BenchClock::time_point Deadline = BenchClock::now() + std::chrono::milliseconds(WaitMilliseconds);
    while (Done < Bytes.size() && Session.Master >= 0 && BenchClock::now() < Deadline) {
        ssize_t Wrote = write(Session.Master, Bytes.data() + Done, Bytes.size() - Done);
        if (Wrote > 0) {
            Done += static_cast<std::size_t>(Wrote);
        } else if (Wrote < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd Writable = {Session.Master, POLLOUT, 0};
            poll(&Writable, 1, 10);
        } else {
            return;
        }
    }
}

void SendKeys(PtySession& Session, const std::string& Bytes) {
    Pump(Session, 0);
    WriteAll(Session, Bytes);
    Session.LastInput = BenchClock::now();
}

static long long QuietMilliseconds(const PtySession& Session) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(BenchClock::now() -
                                                                 std::max(Session.LastOutput, Session.LastInput))
        .count();
}

// The predicate is tested between reads, and FirstHeld is set anew each time it turns from false
// to true. If it holds at 40 ms, fails at 60 and holds again at 90 with the last output, the wait
// ends near 140 and FirstHeld says 90.
bool WaitForScreen(PtySession& Session, const std::function<bool(PtySession&)>& Predicate,
                   BenchClock::time_point* FirstHeld, int TimeoutMilliseconds) {
    BenchClock::time_point Deadline = BenchClock::now() + std::chrono::milliseconds(TimeoutMilliseconds);
    bool Held = false;
    for (;;) {
        bool Holds = Predicate(Session);
        if (Holds && !Held && FirstHeld) *FirstHeld = BenchClock::now();
        Held = Holds;
        long long Quiet = QuietMilliseconds(Session);
        if (Holds && (Quiet >= SettleMilliseconds || Session.Master < 0)) return true;
        // Both are needed: an ended program may have left output in the terminal that still makes
        // the predicate hold.
        if (!Holds && Session.Ended && Session.Master < 0) {
            Session.Failure = "the program ended first";
            return false;
        }
        if (BenchClock::now() >= Deadline) {
            Session.Failure = "timed out";
            return false;
        }
        // After 20 ms of quiet a held predicate waits for the remaining 30; new output wakes poll
        // earlier and restarts the count.
        Pump(Session, Holds ? static_cast<int>(std::max<long long>(1, SettleMilliseconds - Quiet)) : 10);
    }
}

bool WaitForEnd(PtySession& Session, int TimeoutMilliseconds) {
    BenchClock::time_point Deadline = BenchClock::now() + std::chrono::milliseconds(TimeoutMilliseconds);
    BenchClock::time_point EndSeen{};
    while (!Session.Ended || Session.Master >= 0) {
        BenchClock::time_point Now = BenchClock::now();
        if (Session.Ended) {
            if (EndSeen == BenchClock::time_point{}) EndSeen = Now;
            // A descendant may still hold the terminal open after the child has ended, so no end
            // of file would come; 300 ms are left for draining output.
            if (Now - EndSeen > std::chrono::milliseconds(300)) CloseMaster(Session);
        }
        if (Now >= Deadline) {
            if (!Session.Ended) {
                kill(Session.Child, SIGKILL);
                Reap(Session, true);
            }
            Session.Failure = "did not end in time";
            return false;
        }
        Pump(Session, 10);
    }
    return true;
}

PtySession::~PtySession() {
    // A child that is still running is killed and reaped before its directory is removed, so it
    // leaves no zombie and writes no more files there.
    if (Child > 0 && !Ended) {
        kill(Child, SIGKILL);
        Reap(*this, true);
    }
    CloseMaster(*this);
    if (Terminal) vterm_free(Terminal);
    if (!Directory.empty()) {
        // The overload with an error code reports failure without throwing from the destructor.
        std::error_code Ignored;
        std::filesystem::remove_all(Directory, Ignored);
    }
}

static uint32_t GlyphAt(PtySession& Session, int Column, int Row) {
    VTermScreenCell Cell;
    if (Session.Screen == nullptr || !vterm_screen_get_cell(Session.Screen, VTermPos{Row - 1, Column - 1}, &Cell))
        return ' ';
    uint32_t Glyph = Cell.chars[0];
    // libvterm marks the right half of a wide character with -1; giving a blank for it keeps one
    // glyph per column.
    return Glyph == 0 || Glyph == static_cast<uint32_t>(-1) ? ' ' : Glyph;
}

// Always 80 bytes, one per column, so a byte's index is its column less one; TextAt relies on
// this.
std::string RowText(PtySession& Session, int Row) {
    std::string Text;
    for (int Column = 1; Column <= 80; ++Column) {
        uint32_t Glyph = GlyphAt(Session, Column, Row);
        Text += Glyph >= 0x20 && Glyph < 0x7F ? static_cast<char>(Glyph) : '?';
    }
    return Text;
}

std::string RowUtf8(PtySession& Session, int Row) {
    std::string Text;
    for (int Column = 1; Column <= 80; ++Column) {
        uint32_t Glyph = GlyphAt(Session, Column, Row);
        if (Glyph < 0x80) {
            Text += static_cast<char>(Glyph);
        } else if (Glyph < 0x800) {
            Text += static_cast<char>(0xC0 | (Glyph >> 6));
            Text += static_cast<char>(0x80 | (Glyph & 0x3F));
        } else {
            // U+2500, a horizontal box line, becomes E2 94 80.
            Text += static_cast<char>(0xE0 | (Glyph >> 12));
            Text += static_cast<char>(0x80 | ((Glyph >> 6) & 0x3F));
            Text += static_cast<char>(0x80 | (Glyph & 0x3F));
        }
    }
    while (!Text.empty() && Text.back() == ' ') Text.pop_back();
    return Text;
}

std::string ScreenText(PtySession& Session) {
    std::string Text;
    for (int Row = 1; Row <= 25; ++Row) Text += RowText(Session, Row) + "\n";
    return Text;
}

bool ScreenShows(PtySession& Session, int Row, const std::string& Text) {
    return RowText(Session, Row).find(Text) != std::string::npos;
}

// Column must be from 1 to 81, as compare throws beyond the end of the row. Text running past
// column 80 does not match.
bool TextAt(PtySession& Session, int Column, int Row, const std::string& Text) {
    return RowText(Session, Row).compare(static_cast<std::size_t>(Column - 1), Text.size(), Text) == 0;
}

// Can be read while the program runs, but only until the session is destroyed, which removes the
// file. A file that cannot be opened gives an empty string.
std::string ErrorOutput(const PtySession& Session) {
    std::ifstream Stream(Session.Directory + "/.stderr", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}
