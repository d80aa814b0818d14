// The end-to-end harness: the program in a pseudo-terminal, its output fed to
// libvterm, keys typed through libvterm's keyboard so that they come out as
// the terminal's real sequences, and the screen read back as code page 437
// cells with PC colours. See terminal_harness.h for the use.
#include "tests/e2e/terminal_harness.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "console/key_translation.h"
#include "system/utf8.h"
#include "tests/support/temporary_directory.h"

using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------
// Code page 437 and colours

// The glyphs of code page 437 bytes 1-31 and 127-255, as the terminal shows them.
struct GlyphByte {
    // The code point is compared for exact equality, so a glyph that looks alike but has another
    // number needs an entry of its own.
    uint32_t Glyph;
    // Two entries may share a byte but not a glyph: 225 is reached from both 0x00DF and 0x03B2.
    uint8_t Byte;
};

// Bytes 0 and 32-126 have no entry because CodePage437FromUnicode settles them before it searches.
// The search runs from the front and stops at the first match, so an alternative glyph can be
// appended at the end without disturbing the rest.
static constexpr GlyphByte CodePage437Glyphs[] = {
    {0x263A, 1},    {0x263B, 2},    {0x2665, 3},    {0x2666, 4},    {0x2663, 5},    {0x2660, 6},
    {0x2022, 7},    {0x25D8, 8},    {0x25CB, 9},    {0x25D9, 10},   {0x2642, 11},   {0x2640, 12},
    {0x266A, 13},   {0x266B, 14},   {0x263C, 15},   {0x25BA, 16},   {0x25C4, 17},   {0x2195, 18},
    {0x203C, 19},   {0x00B6, 20},   {0x00A7, 21},   {0x25AC, 22},   {0x21A8, 23},   {0x2191, 24},
    {0x2193, 25},   {0x2192, 26},   {0x2190, 27},   {0x221F, 28},   {0x2194, 29},   {0x25B2, 30},
    {0x25BC, 31},   {0x2302, 127},
    {0x00C7, 128},  {0x00FC, 129},  {0x00E9, 130},  {0x00E2, 131},  {0x00E4, 132},  {0x00E0, 133},
    {0x00E5, 134},  {0x00E7, 135},  {0x00EA, 136},  {0x00EB, 137},  {0x00E8, 138},  {0x00EF, 139},
    {0x00EE, 140},  {0x00EC, 141},  {0x00C4, 142},  {0x00C5, 143},  {0x00C9, 144},  {0x00E6, 145},
    {0x00C6, 146},  {0x00F4, 147},  {0x00F6, 148},  {0x00F2, 149},  {0x00FB, 150},  {0x00F9, 151},
    {0x00FF, 152},  {0x00D6, 153},  {0x00DC, 154},  {0x00A2, 155},  {0x00A3, 156},  {0x00A5, 157},
    {0x20A7, 158},  {0x0192, 159},  {0x00E1, 160},  {0x00ED, 161},  {0x00F3, 162},  {0x00FA, 163},
    {0x00F1, 164},  {0x00D1, 165},  {0x00AA, 166},  {0x00BA, 167},  {0x00BF, 168},  {0x2310, 169},
    {0x00AC, 170},  {0x00BD, 171},  {0x00BC, 172},  {0x00A1, 173},  {0x00AB, 174},  {0x00BB, 175},
    {0x2591, 176},  {0x2592, 177},  {0x2593, 178},  {0x2502, 179},  {0x2524, 180},  {0x2561, 181},
    {0x2562, 182},  {0x2556, 183},  {0x2555, 184},  {0x2563, 185},  {0x2551, 186},  {0x2557, 187},
    {0x255D, 188},  {0x255C, 189},  {0x255B, 190},  {0x2510, 191},  {0x2514, 192},  {0x2534, 193},
    {0x252C, 194},  {0x251C, 195},  {0x2500, 196},  {0x253C, 197},  {0x255E, 198},  {0x255F, 199},
    {0x255A, 200},  {0x2554, 201},  {0x2569, 202},  {0x2566, 203},  {0x2560, 204},  {0x2550, 205},
    {0x256C, 206},  {0x2567, 207},  {0x2568, 208},  {0x2564, 209},  {0x2565, 210},  {0x2559, 211},
    {0x2558, 212},  {0x2552, 213},  {0x2553, 214},  {0x256B, 215},  {0x256A, 216},  {0x2518, 217},
    {0x250C, 218},  {0x2588, 219},  {0x2584, 220},  {0x258C, 221},  {0x2590, 222},  {0x2580, 223},
    {0x03B1, 224},  {0x00DF, 225},  {0x0393, 226},  {0x03C0, 227},  {0x03A3, 228},  {0x03C3, 229},
    {0x00B5, 230},  {0x03C4, 231},  {0x03A6, 232},  {0x0398, 233},  {0x03A9, 234},  {0x03B4, 235},
    {0x221E, 236},  {0x03C6, 237},  {0x03B5, 238},  {0x2229, 239},  {0x2261, 240},  {0x00B1, 241},
    {0x2265, 242},  {0x2264, 243},  {0x2320, 244},  {0x2321, 245},  {0x00F7, 246},  {0x2248, 247},
    {0x00B0, 248},  {0x2219, 249},  {0x00B7, 250},  {0x221A, 251},  {0x207F, 252},  {0x00B2, 253},
    {0x25A0, 254},  {0x00A0, 255},
    // Other common renderings of the same bytes.
    {0x03B2, 225},  {0x03BC, 230},  {0x2126, 234},  {0x2205, 237},  {0x03D5, 237},  {0x2208, 238},
    {0x2211, 228},
};

// Turns a screen glyph into the byte that tests compare with. Glyph 0 is a cell nothing was
// written to and reads as a blank, printable ASCII stands for itself, and the rest is looked up in
// the table. A glyph found nowhere becomes '?', so a '?' in a row's text may also mean an unmapped
// character; ScreenDump shows the real glyph.
uint8_t CodePage437FromUnicode(uint32_t Glyph) {
    if (Glyph == 0) return ' ';
    if (Glyph >= 0x20 && Glyph < 0x7F) return static_cast<uint8_t>(Glyph);
    for (const GlyphByte& Entry : CodePage437Glyphs)
        if (Entry.Glyph == Glyph) return Entry.Byte;
    return '?';
}

// ANSI order (black, red, green, yellow, blue, magenta, cyan, white) to PC order
// (black, blue, green, cyan, red, magenta, brown, light grey).
static constexpr int PcColoursOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The low three bits pick the hue through the table and bit 3, the bright flag, is carried over
// unchanged. Bright red is ANSI 9: 9 & 7 = 1 gives 4, plus 8 makes PC colour 12.
int PcColourFromAnsi(int Index) { return PcColoursOfAnsi[Index & 7] + (Index & 8); }

// A colour as a PC colour number; Default is the number the terminal's own colour stands for.
static int PcColour(const VTermColor& Colour, bool IsDefault, int Default) {
    // Has to come first: libvterm marks a default colour with a flag beside its type, so a default
    // colour can also look like an indexed one.
    if (IsDefault) return Default;
    // Palette entries from 16 up have no PC number and count as the default. Index 12 passes: 12 &
    // 7 = 4 gives 1, plus 8 makes 9.
    if (VTERM_COLOR_IS_INDEXED(&Colour)) return Colour.indexed.idx < 16 ? PcColourFromAnsi(Colour.indexed.idx) : Default;
    return Default;  // direct colours are never sent by the program
}

// Decodes UTF-8 into code points; a stray byte stands for itself.
static std::vector<uint32_t> DecodeUtf8(std::string_view Text) {
    std::vector<uint32_t> Glyphs;
    while (!Text.empty()) {
        Utf8Character Char = DecodeUtf8Character(Text);
        if (Char.Result == Utf8Result::Character) {
            Glyphs.push_back(Char.Point);
            Text.remove_prefix(Char.Length);
        } else {
            // The cast keeps the value in 0-255; where char is signed, the byte C4 would otherwise
            // become 0xFFFFFFC4. Just one byte is dropped, so decoding resumes at the very next
            // one: C4 followed by E yields 0xC4 and then 0x45.
            Glyphs.push_back(static_cast<unsigned char>(Text[0]));
            Text.remove_prefix(1);
        }
    }
    return Glyphs;
}

// ---------------------------------------------------------------------------
// The emulator's callbacks

static void CollectTerminalOutput(const char* Bytes, size_t Length, void* User) {
    // Called by libvterm both for answers to the program's queries and for the sequences of typed
    // keys. It only collects the bytes; FlushReplies or SendTyped sends them. As both kinds share
    // this buffer, the key functions empty it before they press a key.
    static_cast<TerminalSession*>(User)->PendingReplies.append(Bytes, Length);
}

// Called while output is being interpreted, so the session's fields follow the program's switches
// as Pump reads them and still hold the last state after the program has ended.
static int NoteTerminalProperty(VTermProp Property, VTermValue* Value, void* User) {
    auto* Session = static_cast<TerminalSession*>(User);
    if (Property == VTERM_PROP_CURSORVISIBLE) Session->CursorVisible = Value->boolean != 0;
    if (Property == VTERM_PROP_ALTSCREEN) {
        Session->AlternateScreen = Value->boolean != 0;
        // Stays set when the program leaves the alternate screen, so that a test can tell
        // afterwards that it was used at all.
        if (Session->AlternateScreen) Session->EverAlternateScreen = true;
    }
    return 1;
}

// Only property changes are followed as they happen. The screen's contents need no callback
// because CellAt fetches a cell from libvterm when it is asked for one.
static const VTermScreenCallbacks ScreenCallbacks = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = NoteTerminalProperty,
    .bell = nullptr,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};

// ---------------------------------------------------------------------------
// Reading and writing the pseudo-terminal

static void SetNonBlockingAndCloseOnExec(int Descriptor) {
    // Pump and WriteAll depend on EAGAIN instead of blocking: a blocked write to a program that is
    // itself blocked on output would never finish.
    fcntl(Descriptor, F_SETFL, fcntl(Descriptor, F_GETFL) | O_NONBLOCK);
    // Keeps a program started by another session from inheriting this descriptor; a copy of the
    // master held there would keep the terminal open after CloseMaster.
    fcntl(Descriptor, F_SETFD, FD_CLOEXEC);
}

// The value -1 marks the master as closed, which makes a second call harmless and is what Pump,
// WriteAll and ProgramGone test for.
static void CloseMaster(TerminalSession& Session) {
    if (Session.Master >= 0) close(Session.Master);
    Session.Master = -1;
}

// Declared ahead because the calls form a ring: FlushReplies writes, WriteAll may pump, and Pump
// flushes replies.
static void WriteAll(TerminalSession& Session, const std::string& Bytes);

// Whatever libvterm wants to say to the program (answers to its queries).
static void FlushReplies(TerminalSession& Session) {
    if (Session.PendingReplies.empty()) return;
    std::string Replies;
    // The buffer is emptied before the write because WriteAll may call Pump, which can collect new
    // replies and come back here. The local copy keeps the old ones from being sent twice.
    Replies.swap(Session.PendingReplies);
    WriteAll(Session, Replies);
}

static void ReapChild(TerminalSession& Session, bool Wait) {
    // An exit status can be collected only once, so after the end the process id must not be
    // waited for again; the system may have given it to another process.
    if (Session.Ended || Session.Child < 0) return;
    int Status = 0;
    // Without Wait the call returns 0 while the child runs, and nothing is recorded. At the end it
    // also fills in the resources the child used.
    pid_t Result = wait4(Session.Child, &Status, Wait ? 0 : WNOHANG, &Session.Usage);
    if (Result == Session.Child) {
        Session.Ended = true;
        Session.Status = Status;
    }
}

// Reads what is there from the terminal and standard error, waiting up to
// Milliseconds for the first of it, and notices the end of the program.
static void Pump(TerminalSession& Session, int Milliseconds) {
    // One round: a single poll, at most one read from each descriptor, then a look at the child.
    // Whatever exceeds the buffer waits for the next call, so callers loop until their own
    // condition is met.
    pollfd Watched[2];
    int Count = 0;
    if (Session.Master >= 0) Watched[Count++] = {Session.Master, POLLIN, 0};
    if (Session.ErrorPipe >= 0) Watched[Count++] = {Session.ErrorPipe, POLLIN, 0};
    if (Count == 0) {
        ReapChild(Session, false);
        // With both descriptors closed there is nothing to poll, so the wait is a plain sleep, cut
        // to 10 ms to notice the child's end soon. A request for 300 ms therefore returns after
        // about 10, and the caller's loop goes on.
        if (!Session.Ended && Milliseconds > 0) usleep(static_cast<useconds_t>(std::min(Milliseconds, 10)) * 1000);
        return;
    }
    int Ready = poll(Watched, static_cast<nfds_t>(Count), Milliseconds);
    if (Ready > 0) {
        for (int Index = 0; Index < Count; ++Index) {
            if (Watched[Index].revents == 0) continue;
            bool IsMaster = Watched[Index].fd == Session.Master;
            char Buffer[8192];
            ssize_t Got = read(Watched[Index].fd, Buffer, sizeof Buffer);
            if (Got > 0) {
                if (IsMaster) {
                    // The raw bytes are kept beside the interpreted screen, since beeps and the
                    // exact length of a cursor move can be checked only there.
                    Session.Output.append(Buffer, static_cast<std::size_t>(Got));
                    vterm_input_write(Session.Terminal, Buffer, static_cast<std::size_t>(Got));
                    // Only terminal output moves this time. Text on standard error does not, so it
                    // never delays the quiet that the waiting functions look for.
                    Session.LastOutput = Clock::now();
                    // Answers go out at once, because a program that has asked the terminal
                    // something may wait for the answer before it draws on.
                    FlushReplies(Session);
                } else {
                    Session.ErrorOutput.append(Buffer, static_cast<std::size_t>(Got));
                }
            } else if (Got == 0 || (errno != EAGAIN && errno != EINTR)) {
                // End of file, or EIO: every slave side has closed.
                if (IsMaster) {
                    CloseMaster(Session);
                } else {
                    close(Session.ErrorPipe);
                    Session.ErrorPipe = -1;
                }
            }
        }
    }
    // Ended can become true here while output is still unread, which is why ProgramGone also asks
    // for both descriptors to be closed.
    ReapChild(Session, false);
}

static void WriteAll(TerminalSession& Session, const std::string& Bytes) {
    std::size_t Done = 0;
    // Bounds the whole write, not each attempt, so a program that never reads cannot hang the
    // test. Bytes left over at the deadline are dropped without a report.
    Clock::time_point Deadline = Clock::now() + std::chrono::milliseconds(DefaultWaitMilliseconds);
    while (Done < Bytes.size() && Session.Master >= 0 && Clock::now() < Deadline) {
        ssize_t Wrote = write(Session.Master, Bytes.data() + Done, Bytes.size() - Done);
        if (Wrote > 0) {
            // A terminal may take only part of the bytes; the next round continues from here.
            Done += static_cast<std::size_t>(Wrote);
        } else if (Wrote < 0 && (errno == EAGAIN || errno == EINTR)) {
            // The program is not reading: keep reading its output so that it can go on.
            pollfd Writable = {Session.Master, POLLOUT, 0};
            // Waits at most 10 ms for room, then drains the program's output. Waiting for room
            // alone could last until the deadline if the program is stuck on a full output buffer
            // and so does not read.
            poll(&Writable, 1, 10);
            Pump(Session, 0);
        } else {
            return;  // the terminal is gone; the program has ended
        }
    }
}

// ---------------------------------------------------------------------------
// Start and end

static const char* const FakeTimeLibraries[] = {
    "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
    "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
    "/usr/lib/faketime/libfaketime.so.1",
    "/usr/local/lib/faketime/libfaketime.so.1",
};

// The first readable path wins. An empty result is an error only for a session that asks for a
// date; StartProgram decides that.
static std::string FindFakeTimeLibrary() {
    for (const char* Path : FakeTimeLibraries)
        if (access(Path, R_OK) == 0) return Path;
    return {};
}

// Runs in the child between fork and exec. The test program has one thread,
// so the child may still allocate and change its environment.
[[noreturn]] static void RunChild(const TerminalOptions& Options, const std::string& Directory, int ErrorWriteEnd,
                                  const std::string& FakeTimeLibrary) {
    // forkpty has already put the pseudo-terminal on descriptors 0, 1 and 2. Only standard error
    // is moved to the pipe, so messages written there can be checked apart from the screen.
    dup2(ErrorWriteEnd, STDERR_FILENO);
    close(ErrorWriteEnd);
    // _exit skips the exit handlers and stdio flushing of the test program, of which this child is
    // still a copy. The status 126 tells this failure from the 127 of a failed start.
    if (chdir(Directory.c_str()) != 0) _exit(126);

    setenv("TERM", Options.Term.c_str(), 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("TZ", "UTC", 1);
    // The size is the pseudo-terminal's, never the parent's.
    unsetenv("COLUMNS");
    unsetenv("LINES");
    unsetenv("ESCDELAY");  // the program's own escape delay, which the Esc handling here expects
    unsetenv("TERMINFO");
    unsetenv("TERMCAP");
    unsetenv("KIVORA_DIR");  // the program runs in the session's directory
    if (Options.HomeIsDirectory) setenv("HOME", Directory.c_str(), 1);
    if (!Options.Date.empty()) {
        // A date alone has ten characters and is given noon; anything longer is taken to carry its
        // own time. "2024-01-31" becomes "2024-01-31 12:00:00".
        std::string Start = Options.Date.size() > 10 ? Options.Date : Options.Date + " 12:00:00";
        // The library itself rather than the faketime wrapper, which would stand
        // between us and the program and hide how the program ended.
        setenv("LD_PRELOAD", FakeTimeLibrary.c_str(), 1);
        // The leading @ makes libfaketime start the clock at this moment and let it run on;
        // without it the time would stand still.
        setenv("FAKETIME", ("@" + Start).c_str(), 1);
        // As the wrapper does, the monotonic clock is shifted too: leaving it
        // alone (FAKETIME_DONT_FAKE_MONOTONIC) breaks absolute sleeps on it.
        // Sanitizer builds insist on being first in the library list.
        const char* Sanitizer = std::getenv("ASAN_OPTIONS");
        // Options already set by whoever runs the tests are kept in front, joined by a colon:
        // "detect_leaks=0" becomes "detect_leaks=0:verify_asan_link_order=0".
        std::string SanitizerOptions = Sanitizer ? std::string(Sanitizer) + ":" : std::string();
        setenv("ASAN_OPTIONS", (SanitizerOptions + "verify_asan_link_order=0").c_str(), 1);
    }
    // Comes after the settings above so that a test case can override them, TERM and HOME
    // included. An empty value removes the variable, so a case cannot set one to the empty string.
    for (const auto& [Name, Value] : Options.Environment) {
        if (Value.empty())
            unsetenv(Name.c_str());
        else
            setenv(Name.c_str(), Value.c_str(), 1);
    }

    if (Options.FileSizeLimit >= 0) {
        // The soft and the hard limit are equal, so an ordinary process cannot raise its limit
        // again. Zero is a real limit; only a negative value means none.
        rlimit Limit = {static_cast<rlim_t>(Options.FileSizeLimit), static_cast<rlim_t>(Options.FileSizeLimit)};
        setrlimit(RLIMIT_FSIZE, &Limit);
        // An ignored signal stays ignored across exec. A write beyond the limit then fails with an
        // error the program can report, instead of ending it.
        signal(SIGXFSZ, SIG_IGN);
    }
    sigset_t None;
    // The signal mask and ignored signals are inherited through exec, so both are reset here;
    // otherwise the program's behaviour would depend on how the test runner was started.
    sigemptyset(&None);
    sigprocmask(SIG_SETMASK, &None, nullptr);
    signal(SIGPIPE, SIG_DFL);

    std::vector<char*> Arguments;
    // The pointers refer to strings inside Options, which must stay unchanged until execv. The
    // cast is there for execv's signature; the strings are not written to.
    Arguments.push_back(const_cast<char*>(Options.Program.c_str()));
    for (const std::string& Argument : Options.Arguments) Arguments.push_back(const_cast<char*>(Argument.c_str()));
    Arguments.push_back(nullptr);
    // Returns only on failure. The search path is not consulted, and because the directory was
    // changed above, a relative program path would be looked up from the session's directory.
    execv(Options.Program.c_str(), Arguments.data());
    const char Message[] = "terminal harness: cannot start the program\n";
    // Standard error is the pipe by now, so the message turns up in the session's ErrorOutput and
    // in its screen dump.
    ssize_t Ignored = write(STDERR_FILENO, Message, sizeof Message - 1);
    (void)Ignored;
    _exit(127);
}

static bool MakeDirectory(TerminalSession& Session) {
    Session.Directory = MakeTemporaryDirectory("kivora-e2e-", &Session.Failure);
    if (Session.Directory.empty()) return false;
    for (const TestFile& File : Session.Options.Files) {
        // Binary mode and the explicit length below put the contents on disk byte for byte, zero
        // bytes and line ends included.
        std::ofstream Stream(PathOf(Session, File.Name), std::ios::binary);
        Stream.write(File.Contents.data(), static_cast<std::streamsize>(File.Contents.size()));
        if (!Stream) {
            Session.Failure = "cannot write " + File.Name;
            return false;
        }
    }
    // Runs after the files are written, so it can change their permissions or add to them, and
    // before the program starts.
    if (Session.Options.Prepare) Session.Options.Prepare(Session.Directory);
    return true;
}

// Set by StartProgramUnderJobControl for the one start it makes: where the
// child writes the program's process id.
static int JobProgramWriteEnd = -1;
// Declared ahead for StartProgram, which branches into it in the forked child.
[[noreturn]] static void RunShellStandIn(const TerminalOptions& Options, const std::string& Directory,
                                         int ErrorWriteEnd, const std::string& FakeTimeLibrary);

// Prepares the directory, the emulator and the error pipe, then forks. A step that fails sets
// Failure and returns false; what was set up by then stays in the session for its destructor to
// release.
bool StartProgram(TerminalSession& Session, const TerminalOptions& Options) {
    // The session keeps its own copy because the size is needed later: ResizeTerminal updates it,
    // and CellAt and ScreenDump take their bounds from it.
    Session.Options = Options;
    if (Options.Program.empty()) {
        Session.Failure = "no program to run";
        return false;
    }
    if (!MakeDirectory(Session)) return false;
    std::string FakeTimeLibrary;
    if (!Options.Date.empty()) {
        // Looked up before the fork, where a missing library can still be reported as a plain
        // failure to start.
        FakeTimeLibrary = FindFakeTimeLibrary();
        if (FakeTimeLibrary.empty()) {
            Session.Failure = "libfaketime.so.1 not found (install faketime)";
            return false;
        }
    }

    Session.Terminal = vterm_new(Options.Rows, Options.Columns);
    vterm_set_utf8(Session.Terminal, 1);
    vterm_output_set_callback(Session.Terminal, CollectTerminalOutput, &Session);
    Session.Screen = vterm_obtain_screen(Session.Terminal);
    // libvterm keeps a separate buffer for the alternate screen only when asked. It is needed to
    // see the normal screen come back once the program leaves.
    vterm_screen_enable_altscreen(Session.Screen, 1);
    vterm_screen_set_callbacks(Session.Screen, &ScreenCallbacks, &Session);
    vterm_screen_reset(Session.Screen, 1);
    // Set after the reset, which may itself report properties through the callback; the session
    // should start from these values and not from the emulator's own changes.
    Session.CursorVisible = true;
    Session.AlternateScreen = false;
    Session.EverAlternateScreen = false;
    Session.PendingReplies.clear();

    int ErrorEnds[2];
    if (pipe(ErrorEnds) != 0) {
        Session.Failure = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // Only the reading end is closed on exec. The writing end must reach the child, which makes it
    // its standard error.
    fcntl(ErrorEnds[0], F_SETFD, FD_CLOEXEC);

    winsize Size = {};
    Size.ws_row = static_cast<unsigned short>(Options.Rows);
    Size.ws_col = static_cast<unsigned short>(Options.Columns);
    // Empties the stdio buffers so that the child does not start with a copy of output the test
    // program has not written yet.
    std::fflush(nullptr);
    int Master = -1;
    // Taken before the fork, so a start-up time measured from here includes the fork and the exec.
    Session.Forked = Clock::now();
    // The child becomes a session leader with the pseudo-terminal as its controlling terminal. The
    // size is passed here so that the program finds it right at its very first query.
    pid_t Child = forkpty(&Master, nullptr, nullptr, &Size);
    if (Child == 0 && JobProgramWriteEnd >= 0)
        RunShellStandIn(Session.Options, Session.Directory, ErrorEnds[1], FakeTimeLibrary);
    // Neither child function returns, so the lines below run in the parent alone.
    if (Child == 0) RunChild(Session.Options, Session.Directory, ErrorEnds[1], FakeTimeLibrary);
    // The parent must give up its copy of the writing end; while it held one, the pipe would never
    // report end of file and ProgramGone would stay false.
    close(ErrorEnds[1]);
    if (Child < 0) {
        close(ErrorEnds[0]);
        Session.Failure = std::string("forkpty: ") + std::strerror(errno);
        return false;
    }
    Session.Child = Child;
    Session.Master = Master;
    Session.ErrorPipe = ErrorEnds[0];
    SetNonBlockingAndCloseOnExec(Session.Master);
    SetNonBlockingAndCloseOnExec(Session.ErrorPipe);
    // Quiet is counted from these times, so a program that has not drawn yet is not taken for one
    // that has long been silent.
    Session.LastOutput = Session.LastInput = Clock::now();
    return true;
}

TerminalSession::~TerminalSession() {
    if (Child > 0 && !Ended) {
        kill(Child, SIGKILL);
        ReapChild(*this, true);
    }
    CloseMaster(*this);
    if (ErrorPipe >= 0) close(ErrorPipe);
    if (Terminal) vterm_free(Terminal);
    // Any non-empty value leaves the directory in place for a look at its files after a failure.
    const char* Keep = std::getenv("KIVORA_E2E_KEEP");
    if (!Directory.empty() && !(Keep && *Keep)) RemoveDirectoryTree(Directory);
}

// ---------------------------------------------------------------------------
// Keys

// The program answers a lone Esc only once its escape delay has passed
// without a following byte; output before that answers an earlier key.
static constexpr auto EscapeDelay = std::chrono::milliseconds(DefaultEscapeDelayMilliseconds);
// The margin of 100 ms gives the program time to draw its answer once the delay is over, and
// bounds the wait for an Esc that draws nothing.
static constexpr int EscapeAnswerMilliseconds = DefaultEscapeDelayMilliseconds + 100;

// Before the key that follows a lone Esc: until the program answered the Esc.
static void LetEscapeStandAlone(TerminalSession& Session) {
    while (Session.EscapePending && !Session.Ended) {
        // Output that arrives at least the escape delay after the Esc counts as its answer. Were
        // the next key sent sooner, the program could read both as one sequence, such as Alt with
        // a letter.
        if (Session.LastOutput >= Session.LastInput + EscapeDelay ||
            Clock::now() - Session.LastInput >= std::chrono::milliseconds(EscapeAnswerMilliseconds))
            break;
        Pump(Session, 5);
    }
    Session.EscapePending = false;
}

void SendBytes(TerminalSession& Session, const std::string& Bytes) {
    // Takes in output that is already waiting before the input is sent, so that it is not stamped
    // later than the input and mistaken for the answer.
    Pump(Session, 0);
    LetEscapeStandAlone(Session);
    WriteAll(Session, Bytes);
    Session.LastInput = Clock::now();
    // Only a single Esc byte leaves an escape pending. A cursor key such as "\033[A" does not,
    // since the bytes after the Esc go out in the same write.
    Session.EscapePending = Bytes == "\033";
}

// libvterm's keyboard writes the key's sequence into the pending replies; it
// goes out at once, in one write.
static void SendTyped(TerminalSession& Session) {
    std::string Sequence;
    Sequence.swap(Session.PendingReplies);
    SendBytes(Session, Sequence);
}

void PressKey(TerminalSession& Session, VTermKey Key, VTermModifier Modifiers) {
    // Older answers must leave first. Left in the buffer, they would go out in one write with the
    // key, and a lone Esc would no longer be recognised by SendBytes.
    FlushReplies(Session);
    vterm_keyboard_key(Session.Terminal, Key, Modifiers);
    SendTyped(Session);
}

static void PressGlyph(TerminalSession& Session, uint32_t Glyph, VTermModifier Modifiers) {
    FlushReplies(Session);
    vterm_keyboard_unichar(Session.Terminal, Glyph, Modifiers);
    SendTyped(Session);
}

void PressEnter(TerminalSession& Session) { PressKey(Session, VTERM_KEY_ENTER); }
void PressEscape(TerminalSession& Session) { PressKey(Session, VTERM_KEY_ESCAPE); }
void PressTab(TerminalSession& Session) { PressKey(Session, VTERM_KEY_TAB); }
void PressShiftTab(TerminalSession& Session) { PressKey(Session, VTERM_KEY_TAB, VTERM_MOD_SHIFT); }
void PressBackspace(TerminalSession& Session) { PressKey(Session, VTERM_KEY_BACKSPACE); }
void PressUp(TerminalSession& Session) { PressKey(Session, VTERM_KEY_UP); }
void PressDown(TerminalSession& Session) { PressKey(Session, VTERM_KEY_DOWN); }
void PressLeft(TerminalSession& Session) { PressKey(Session, VTERM_KEY_LEFT); }
void PressRight(TerminalSession& Session) { PressKey(Session, VTERM_KEY_RIGHT); }
void PressHome(TerminalSession& Session) { PressKey(Session, VTERM_KEY_HOME); }
void PressEnd(TerminalSession& Session) { PressKey(Session, VTERM_KEY_END); }
void PressPageUp(TerminalSession& Session) { PressKey(Session, VTERM_KEY_PAGEUP); }
void PressPageDown(TerminalSession& Session) { PressKey(Session, VTERM_KEY_PAGEDOWN); }
void PressInsert(TerminalSession& Session) { PressKey(Session, VTERM_KEY_INS); }
void PressDelete(TerminalSession& Session) { PressKey(Session, VTERM_KEY_DEL); }

void PressFunctionKey(TerminalSession& Session, int Number) {
    // The macro counts from F0, so Number is the digit printed on the key; its result is an
    // integer, hence the cast.
    PressKey(Session, static_cast<VTermKey>(VTERM_KEY_FUNCTION(Number)));
}

// The control byte itself, as terminals send it: libvterm would encode
// Ctrl-I, Ctrl-J and Ctrl-M as CSI u sequences that no ordinary terminal sends.
void PressCtrl(TerminalSession& Session, char Letter) {
    FlushReplies(Session);
    // Keeps the low five bits, so case does not matter: 'c' (0x63) and 'C' (0x43) both give 3, and
    // '\\' (0x5C) gives 0x1C. '[' gives 0x1B, which SendBytes treats as a lone Esc.
    SendBytes(Session, std::string(1, static_cast<char>(Letter & 0x1F)));
}

void TypeText(TerminalSession& Session, const std::string& Utf8Text) {
    // Each character is a write of its own, as if typed. SendBytes stamps the input time each
    // time, so quiet counts from the last character.
    for (uint32_t Glyph : DecodeUtf8(Utf8Text)) PressGlyph(Session, Glyph, VTERM_MOD_NONE);
}

// ---------------------------------------------------------------------------
// Waiting

// The program has ended and nothing more can arrive from it.
static bool ProgramGone(const TerminalSession& Session) {
    return Session.Ended && Session.Master < 0 && Session.ErrorPipe < 0;
}

// After a lone Esc the program stays silent for its escape delay before it answers.
static long long QuietMilliseconds(const TerminalSession& Session, Clock::time_point Now) {
    // Quiet runs from the later of the last output and the last input. With input at 100, output
    // at 130 and now at 190 it is 60. While an escape delay is still running the result can be
    // negative, which callers read as not quiet yet.
    Clock::time_point Answer = Session.LastInput + (Session.EscapePending ? EscapeDelay : Clock::duration{});
    return std::chrono::duration_cast<std::chrono::milliseconds>(Now - std::max(Session.LastOutput, Answer)).count();
}

// After the end, the terminal may stay open in a process the program left
// behind; its output is given a short while, then no longer waited for.
static void GiveUpOnLeftovers(TerminalSession& Session, Clock::time_point EndSeen) {
    // EndSeen is the moment the waiting loop first saw the end, and it has to be set before this
    // call. Closing both descriptors makes ProgramGone true, which is what lets those loops
    // finish.
    if (Session.Ended && Clock::now() - EndSeen > std::chrono::milliseconds(300)) {
        CloseMaster(Session);
        if (Session.ErrorPipe >= 0) close(Session.ErrorPipe);
        Session.ErrorPipe = -1;
    }
}

bool WaitUntil(TerminalSession& Session, const std::function<bool(TerminalSession&)>& Predicate,
               int TimeoutMilliseconds, Clock::time_point* FirstHeld) {
    Clock::time_point Deadline = Clock::now() + std::chrono::milliseconds(TimeoutMilliseconds);
    Clock::time_point EndSeen{};
    bool Held = false;
    for (;;) {
        // Asked anew each round. Holding once is not enough: the screen must also stay quiet for
        // the settling time, so a half-drawn screen that happens to match is not accepted.
        bool Holds = Predicate(Session);
        Clock::time_point Now = Clock::now();
        // Noted at each change from false to true, so after a flicker it gives the start of the
        // latest spell. The settling time is not part of it, which suits measurements.
        if (Holds && !Held && FirstHeld) *FirstHeld = Now;
        Held = Holds;
        long long Quiet = QuietMilliseconds(Session, Now);
        if (Holds && (Quiet >= SettleMilliseconds || ProgramGone(Session))) return true;
        if (!Holds && ProgramGone(Session)) return false;
        // At the deadline a predicate that holds is good enough, even if the program is still
        // writing.
        if (Now >= Deadline) return Holds;
        if (Session.Ended && EndSeen == Clock::time_point{}) EndSeen = Now;
        GiveUpOnLeftovers(Session, EndSeen);
        // Once the predicate holds, only the rest of the settling time is waited for, and at least
        // 1 ms so that the loop does not spin. Otherwise it looks again after 20 ms, since a
        // predicate may depend on something other than output, such as the program's end.
        int Slice = Holds ? static_cast<int>(std::max<long long>(1, SettleMilliseconds - Quiet)) : 20;
        Pump(Session, Slice);
    }
}

// The row is compared as code page 437 bytes, one for each cell, so line-drawing characters are
// given as such: a horizontal line (U+2500) is "\xC4", not its UTF-8 form.
bool WaitForText(TerminalSession& Session, int Row, const std::string& Text, int TimeoutMilliseconds) {
    return WaitUntil(
        Session, [&](TerminalSession& S) { return RowText(S, Row).find(Text) != std::string::npos; },
        TimeoutMilliseconds);
}

// The length in bytes serves as the number of columns, which works because a cell yields exactly
// one byte.
bool WaitForTextAt(TerminalSession& Session, int Column, int Row, const std::string& Text, int TimeoutMilliseconds) {
    return WaitUntil(
        Session, [&](TerminalSession& S) { return TextAt(S, Column, Row, static_cast<int>(Text.size())) == Text; },
        TimeoutMilliseconds);
}

bool WaitForQuiet(TerminalSession& Session, int Milliseconds, int TimeoutMilliseconds) {
    Clock::time_point Deadline = Clock::now() + std::chrono::milliseconds(TimeoutMilliseconds);
    Clock::time_point EndSeen{};
    for (;;) {
        Clock::time_point Now = Clock::now();
        long long Quiet = QuietMilliseconds(Session, Now);
        // The end of the program counts as quiet too, so true does not mean that it still runs;
        // tests that care check Ended as well.
        if (Quiet >= Milliseconds || ProgramGone(Session)) return true;
        if (Now >= Deadline) return false;
        if (Session.Ended && EndSeen == Clock::time_point{}) EndSeen = Now;
        GiveUpOnLeftovers(Session, EndSeen);
        // New output ends the poll early, and the quiet time is then worked out afresh from it.
        Pump(Session, static_cast<int>(std::max<long long>(1, Milliseconds - Quiet)));
    }
}

// Returns true only after the output has been read to its end, so the screen, ErrorOutput and the
// exit status are final.
bool WaitForExit(TerminalSession& Session, int TimeoutMilliseconds) {
    Clock::time_point Deadline = Clock::now() + std::chrono::milliseconds(TimeoutMilliseconds);
    Clock::time_point EndSeen{};
    while (!ProgramGone(Session)) {
        Clock::time_point Now = Clock::now();
        if (Now >= Deadline) {
            if (!Session.Ended && Session.Child > 0) {
                // A program that overstays is killed here and its status collected, so a later
                // DescribeEnding reports the kill; the false result tells it from an ending of the
                // program's own.
                kill(Session.Child, SIGKILL);
                ReapChild(Session, true);
            }
            return false;
        }
        if (Session.Ended && EndSeen == Clock::time_point{}) EndSeen = Now;
        GiveUpOnLeftovers(Session, EndSeen);
        Pump(Session, 10);
    }
    return true;
}

void ResizeTerminal(TerminalSession& Session, int Rows, int Columns) {
    // Output drawn for the old size is interpreted before the emulator changes, or its lines would
    // wrap and land elsewhere.
    Pump(Session, 0);
    Session.Options.Rows = Rows;
    Session.Options.Columns = Columns;
    vterm_set_size(Session.Terminal, Rows, Columns);
    winsize Size = {};
    Size.ws_row = static_cast<unsigned short>(Rows);
    Size.ws_col = static_cast<unsigned short>(Columns);
    // Setting the size on the master makes the kernel send SIGWINCH to the terminal's foreground
    // process group.
    if (Session.Master >= 0) ioctl(Session.Master, TIOCSWINSZ, &Size);
    Session.LastInput = Clock::now();
}

void SendSignal(TerminalSession& Session, int Signal) {
    if (Session.Child > 0 && !Session.Ended) kill(Session.Child, Signal);
}

void HangUp(TerminalSession& Session) {
    // What the program has already written would be lost with the master, so it is read first.
    // Closing the master then hangs up the terminal as if its window had been closed.
    Pump(Session, 0);
    CloseMaster(Session);
}

// ---------------------------------------------------------------------------
// Exit status

bool ExitedNormally(const TerminalSession& Session) { return Session.Ended && WIFEXITED(Session.Status); }

// Exit codes lie in 0-255, so -1 cannot be confused with one; it covers both a running program and
// one ended by a signal.
int ExitCode(const TerminalSession& Session) { return ExitedNormally(Session) ? WEXITSTATUS(Session.Status) : -1; }

// Zero stands for no signal, as no signal has that number.
int EndingSignal(const TerminalSession& Session) {
    return Session.Ended && WIFSIGNALED(Session.Status) ? WTERMSIG(Session.Status) : 0;
}

std::string DescribeEnding(const TerminalSession& Session) {
    if (!Session.Ended) return "still running";
    if (ExitedNormally(Session)) return "exit code " + std::to_string(ExitCode(Session));
    int Signal = EndingSignal(Session);
    return "killed by signal " + std::to_string(Signal) + " (" + strsignal(Signal) + ")" +
           (WCOREDUMP(Session.Status) ? ", core dumped" : "");
}

// ---------------------------------------------------------------------------
// The screen

TerminalCell CellAt(TerminalSession& Session, int Column, int Row) {
    TerminalCell Cell;
    VTermScreenCell Raw;
    // Callers count columns and rows from 1 with the column first; libvterm counts from 0 with the
    // row first. Column 21 of row 8 becomes {7, 20}. A place outside the screen yields an
    // untouched default cell instead of an error.
    VTermPos Position = {Row - 1, Column - 1};
    if (Session.Screen == nullptr || Row < 1 || Row > Session.Options.Rows || Column < 1 ||
        Column > Session.Options.Columns || !vterm_screen_get_cell(Session.Screen, Position, &Raw))
        return Cell;
    // The second half of a double-width glyph carries no character of its own.
    Cell.Glyph = Raw.chars[0] == static_cast<uint32_t>(-1) ? 0 : Raw.chars[0];
    Cell.Char = CodePage437FromUnicode(Cell.Glyph);
    Cell.Bold = Raw.attrs.bold;
    Cell.Reverse = Raw.attrs.reverse;
    Cell.Underline = Raw.attrs.underline != 0;
    VTermColor Foreground = Raw.fg;
    VTermColor Background = Raw.bg;
    bool ForegroundDefault = VTERM_COLOR_IS_DEFAULT_FG(&Raw.fg);
    bool BackgroundDefault = VTERM_COLOR_IS_DEFAULT_BG(&Raw.bg);
    // The terminal's own colours count as light grey (7) on black (0), the PC's normal text
    // attribute. Whether they were defaults is kept separately, since the attribute alone cannot
    // tell a default from the same colour set explicitly.
    int ForegroundColour = PcColour(Foreground, ForegroundDefault, 7);
    int BackgroundColour = PcColour(Background, BackgroundDefault, 0);
    // Bold stands for the bright half where only eight colours are sent.
    if (Cell.Bold && ForegroundColour < 8) ForegroundColour += 8;
    if (Cell.Reverse) {
        // Swapped after brightening, because bold belongs to the foreground as it was sent. Bold
        // grey on black in reverse goes from 15 on 0 to 0 on 15, and the mask below makes that
        // 0x70.
        std::swap(ForegroundColour, BackgroundColour);
        std::swap(ForegroundDefault, BackgroundDefault);
    }
    Cell.DefaultForeground = ForegroundDefault;
    Cell.DefaultBackground = BackgroundDefault;
    // PC text attribute: foreground in bits 0-3, background in bits 4-6, blink in bit 7. White
    // (15) on blue (1) is 0x1F, and 0x9F when blinking. The background keeps three bits because
    // the fourth would set blink.
    Cell.Attr = static_cast<uint8_t>((ForegroundColour & 0x0F) | ((BackgroundColour & 7) << 4) |
                                     (Raw.attrs.blink ? 0x80 : 0));
    return Cell;
}

uint8_t CharAt(TerminalSession& Session, int Column, int Row) { return CellAt(Session, Column, Row).Char; }
uint8_t AttrAt(TerminalSession& Session, int Column, int Row) { return CellAt(Session, Column, Row).Attr; }

std::string RowText(TerminalSession& Session, int Row, int First, int Last) {
    // Zero or less means up to the right edge at its present width.
    if (Last <= 0) Last = Session.Options.Columns;
    std::string Text;
    for (int Column = std::max(First, 1); Column <= Last; ++Column)
        Text += static_cast<char>(CharAt(Session, Column, Row));
    return Text;
}

std::string TextAt(TerminalSession& Session, int Column, int Row, int Length) {
    // Last is inclusive: column 5 with length 3 reads columns 5 to 7.
    return RowText(Session, Row, Column, Column + Length - 1);
}

bool RowIsBlank(TerminalSession& Session, int Row) {
    // Looks at characters alone, so a row of coloured blanks is blank; a no-break space reads as
    // byte 255 and is not.
    for (int Column = 1; Column <= Session.Options.Columns; ++Column)
        if (CharAt(Session, Column, Row) != ' ') return false;
    return true;
}

static VTermPos CursorPosition(TerminalSession& Session) {
    VTermPos Position = {0, 0};
    // The position is tracked by the emulator's state layer even while the cursor is hidden.
    // Before a start there is no terminal, and the callers report column 1, row 1.
    if (Session.Terminal) vterm_state_get_cursorpos(vterm_obtain_state(Session.Terminal), &Position);
    return Position;
}

int CursorColumn(TerminalSession& Session) { return CursorPosition(Session).col + 1; }
int CursorRow(TerminalSession& Session) { return CursorPosition(Session).row + 1; }

std::string ScreenDump(TerminalSession& Session) {
    // Begins with a line break so that the picture starts at the left edge below the text of a
    // failed assertion.
    std::string Dump = "\n";
    for (int Row = 1; Row <= Session.Options.Rows; ++Row) {
        char Number[16];
        std::snprintf(Number, sizeof Number, "%2d|", Row);
        Dump += Number;
        std::string Line;
        for (int Column = 1; Column <= Session.Options.Columns; ++Column) {
            uint32_t Glyph = CellAt(Session, Column, Row).Glyph;
            // Uses the glyph itself rather than its code page 437 byte, so a character that tests
            // see as '?' can be identified here.
            AppendUtf8(Line, Glyph == 0 ? ' ' : Glyph);
        }
        while (!Line.empty() && Line.back() == ' ') Line.pop_back();
        Dump += Line + "\n";
    }
    Dump += "cursor " + std::to_string(CursorColumn(Session)) + "," + std::to_string(CursorRow(Session)) +
            (Session.CursorVisible ? " visible" : " hidden") +
            (Session.AlternateScreen ? ", alternate screen" : ", normal screen") + "; " + DescribeEnding(Session);
    if (!Session.ErrorOutput.empty()) Dump += "; stderr: " + Session.ErrorOutput;
    return Dump;
}

// ---------------------------------------------------------------------------
// The directory

std::string PathOf(const TerminalSession& Session, const std::string& Name) { return Session.Directory + "/" + Name; }

bool FileExists(const TerminalSession& Session, const std::string& Name) {
    // True for a directory as well; ReadFileBytes is the stricter one and accepts regular files
    // only.
    return access(PathOf(Session, Name).c_str(), F_OK) == 0;
}

bool ReadFileBytes(const TerminalSession& Session, const std::string& Name, std::string& Contents) {
    std::error_code Error;
    // Asked first because opening a directory as a stream can succeed on Linux and fail only on
    // reading. Contents is left untouched when this check or the opening fails.
    if (!std::filesystem::is_regular_file(PathOf(Session, Name), Error)) return false;
    std::ifstream Stream(PathOf(Session, Name), std::ios::binary);
    if (!Stream) return false;
    Contents.assign(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
    return !Stream.bad();
}

std::vector<std::string> DirectoryEntries(const TerminalSession& Session) {
    std::vector<std::string> Names;
    std::error_code Error;
    for (auto Entry = std::filesystem::directory_iterator(Session.Directory, Error);
         !Error && Entry != std::filesystem::directory_iterator(); Entry.increment(Error))
        Names.push_back(Entry->path().filename().string());
    // The system lists entries in no fixed order; sorting lets a test compare the whole list.
    std::sort(Names.begin(), Names.end());
    return Names;
}

std::vector<std::string> ErrorLines(const TerminalSession& Session) {
    std::vector<std::string> Lines;
    std::string Line;
    // Splits at line feeds and drops a carriage return before them. Empty lines are kept, and a
    // last line without a line feed still counts: "a\r\n\nb" gives "a", "" and "b".
    for (char Char : Session.ErrorOutput) {
        if (Char == '\n') {
            if (!Line.empty() && Line.back() == '\r') Line.pop_back();
            Lines.push_back(Line);
            Line.clear();
        } else {
            Line += Char;
        }
    }
    if (!Line.empty()) Lines.push_back(Line);
    return Lines;
}

// ---------------------------------------------------------------------------
// Job control, terminal modes

// The child of forkpty under job control: the session leader that owns the
// pseudo-terminal, standing in for a shell. The program gets a process group
// of its own and the foreground before it starts; a stop of the program is
// mirrored by a stop of this process, and its continue by the program's, as a
// shell's `fg` does. At the program's end this process ends the same way.
[[noreturn]] static void RunShellStandIn(const TerminalOptions& Options, const std::string& Directory,
                                         int ErrorWriteEnd, const std::string& FakeTimeLibrary) {
    signal(SIGTTOU, SIG_IGN);  // it hands the foreground on from the background
    // Holds the program back until it has its process group, the foreground and its id reported.
    // Started earlier, it could be a background process when it first changes the terminal modes
    // and be stopped for it.
    int Go[2];
    if (pipe(Go) != 0) _exit(125);
    pid_t Program = fork();
    if (Program < 0) _exit(125);
    if (Program == 0) {
        close(Go[1]);
        close(JobProgramWriteEnd);
        // Both sides of the fork set the group, so it is in place whichever of them runs first.
        setpgid(0, 0);
        char Byte = 0;
        while (read(Go[0], &Byte, 1) < 0 && errno == EINTR) {
        }
        close(Go[0]);
        // The ignored state was inherited through the fork and would survive exec, but the program
        // should meet the terminal's default behaviour.
        signal(SIGTTOU, SIG_DFL);
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the stand-in the harness kills
        RunChild(Options, Directory, ErrorWriteEnd, FakeTimeLibrary);
    }
    close(Go[0]);
    close(ErrorWriteEnd);
    setpgid(Program, Program);
    tcsetpgrp(STDIN_FILENO, Program);
    // Sent before the program is released, so StartProgramUnderJobControl learns the id even if
    // the program ends at once. A write this small to a pipe arrives in one piece.
    ssize_t Ignored = write(JobProgramWriteEnd, &Program, sizeof Program);
    close(JobProgramWriteEnd);
    Ignored = write(Go[1], "g", 1);
    (void)Ignored;
    close(Go[1]);
    for (;;) {
        int Status = 0;
        if (waitpid(Program, &Status, WUNTRACED) < 0) {
            if (errno == EINTR) continue;
            _exit(125);
        }
        if (WIFSTOPPED(Status)) {
            // Like a shell, it takes the terminal back before it stops. Execution resumes after
            // the raise when SIGCONT arrives, and the foreground is handed over before the program
            // is continued, so the program can set up its screen at once.
            tcsetpgrp(STDIN_FILENO, getpgrp());
            raise(SIGSTOP);  // until ContinueProgram
            tcsetpgrp(STDIN_FILENO, Program);
            kill(Program, SIGCONT);
        } else if (WIFEXITED(Status)) {
            _exit(WEXITSTATUS(Status));
        } else if (WIFSIGNALED(Status)) {
            rlimit NoCore = {0, 0};
            setrlimit(RLIMIT_CORE, &NoCore);
            // A signal ignored here would not end the process, so the default action is put back
            // first. The exit below is reached only if the signal still did not end it.
            signal(WTERMSIG(Status), SIG_DFL);
            raise(WTERMSIG(Status));
            _exit(128 + WTERMSIG(Status));
        }
    }
}

bool StartProgramUnderJobControl(TerminalSession& Session, const TerminalOptions& Options) {
    int PidEnds[2];
    if (pipe2(PidEnds, O_CLOEXEC) != 0) {  // the program itself inherits neither end
        Session.Failure = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // The forked child finds the descriptor in its copy of this variable. It is reset right after
    // the start, so a later plain StartProgram does not take the job control path.
    JobProgramWriteEnd = PidEnds[1];
    bool Started = StartProgram(Session, Options);
    JobProgramWriteEnd = -1;
    close(PidEnds[1]);
    pid_t Program = -1;
    ssize_t Got = -1;
    while (Started && (Got = read(PidEnds[0], &Program, sizeof Program)) < 0 && errno == EINTR) {
    }
    close(PidEnds[0]);
    if (Started && Got != static_cast<ssize_t>(sizeof Program)) {
        Session.Failure = "the shell stand-in did not start the program";
        return false;
    }
    Session.JobProgram = Program;
    return Started;
}

pid_t ProgramProcess(const TerminalSession& Session) {
    return Session.JobProgram > 0 ? Session.JobProgram : Session.Child;
}

void SignalProgram(TerminalSession& Session, int Signal) {
    if (ProgramProcess(Session) > 0 && !Session.Ended) kill(ProgramProcess(Session), Signal);
}

bool WaitForStop(TerminalSession& Session, int TimeoutMilliseconds) {
    Clock::time_point Deadline = Clock::now() + std::chrono::milliseconds(TimeoutMilliseconds);
    while (!Session.Ended && Clock::now() < Deadline) {
        int Status = 0;
        // Asks for stops, which ReapChild does not; the calls through Pump therefore leave a stop
        // to be found here.
        pid_t Result = waitpid(Session.Child, &Status, WUNTRACED | WNOHANG);
        if (Result == Session.Child && WIFSTOPPED(Status)) {
            WaitForQuiet(Session);  // what it wrote on its way out
            return true;
        }
        if (Result == Session.Child) {
            // This wait has used up the exit status, so it must be recorded here; ReapChild could
            // not get it again.
            Session.Ended = true;
            Session.Status = Status;
            return false;
        }
        Pump(Session, 10);
    }
    return false;
}

void ContinueProgram(TerminalSession& Session) {
    if (Session.Child > 0 && !Session.Ended) kill(Session.Child, SIGCONT);
    Session.LastInput = Clock::now();
}

// On Linux the master reports the modes the program's side has set, so they can be read while the
// program runs. After HangUp the descriptor is -1 and Read is not set.
TerminalModes ReadTerminalModes(const TerminalSession& Session) { return ReadTerminalModes(Session.Master); }

TerminalModes ReadTerminalModes(int Descriptor) {
    TerminalModes Modes;
    termios Settings = {};
    // A failure returns the modes without setting Read, so callers test Read before they trust the
    // other flags.
    if (Descriptor < 0 || tcgetattr(Descriptor, &Settings) != 0) return Modes;
    Modes.Read = true;
    Modes.Echo = (Settings.c_lflag & ECHO) != 0;
    Modes.Canonical = (Settings.c_lflag & ICANON) != 0;
    Modes.Signals = (Settings.c_lflag & ISIG) != 0;
    return Modes;
}

// Empty when the library is not installed, which lets a test find out before it asks for a date.
std::string FakeTimeLibraryPath() { return FindFakeTimeLibrary(); }
