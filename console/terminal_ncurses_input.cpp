// The ncursesw back end's input: the terminal's bytes read by our own code,
// not by curses, so that a broken character cannot swallow the key after it
// and the wait for input needs no periodic wake-up; decoded into PC keys by
// the key translation, with an Esc delay for sequences that arrive split; and
// the two things a wait notices besides keys: a resize and a terminal that
// has gone away.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <poll.h>
#include <string_view>
#include <sys/ioctl.h>
#include <unistd.h>

#include "console/break_signals.h"
#include "console/key_translation.h"
#include "console/keyboard.h"
#include "console/terminal_backend.h"
#include "console/terminal_ncurses_state.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>  // last: it defines many lower-case macros

PendingInput Input;

static bool IsFunctionKey(PcKey Key) {
    return Key.Action == KeyAction::Extended && Key.Code >= ScanF1 && Key.Code < ScanF1 + 10;
}

// A sequence that the keypad sends for a digit or an operator in application
// mode. The VT100's description names ESC O t to x (the keypad's 4 to 8 and
// comma) as F5 to F10, keys that terminal never had.
static bool IsKeypadCharacterSequence(std::string_view Sequence) {
    for (const KeySequence& Key : KeypadSequences)
        if (Sequence == Key.Sequence) return true;
    return false;
}

// The description's keys and the common sequences it may not list: only
// the function keys (never as what the keypad sends for a character), or
// only the others.
static void LearnKeyGroup(bool FunctionKeys) {
    for (const KeyCapability& Key : KeyCapabilities)
        if (IsFunctionKey(Key.Key) == FunctionKeys)
            if (const char* Sequence = TerminalString(Key.Capability);
                Sequence && !(FunctionKeys && IsKeypadCharacterSequence(Sequence)))
                LearnKeySequence(Sequence, Key.Key);
    for (const KeySequence& Key : TerminalKeySequences)
        if (IsFunctionKey(Key.Key) == FunctionKeys) LearnKeySequence(Key.Sequence, Key.Key);
}

// The key sequences, the first learned for a string of bytes winning: the
// function keys (the description's and the common ones), so that a sequence
// a description also names as a keypad key stays the function key (PuTTY's
// names ESC O P to S as Num Lock, / * -), unless it is what the keypad sends
// for a digit or an operator; then the keypad's keys as the description
// names them, the keypad's usual ones, the description's other keys, and the
// common sequences it may not list.
static void LearnKeys() {
    ForgetLearnedKeySequences();
    LearnKeyGroup(true);
    for (const KeyCapability& Key : KeypadCapabilities)
        if (const char* Sequence = TerminalString(Key.Capability)) LearnKeySequence(Sequence, Key.Key);
    for (const KeySequence& Key : KeypadSequences) LearnKeySequence(Key.Sequence, Key.Key);
    LearnKeyGroup(false);
    Input.EscapeDelay = EscapeDelayFrom(std::getenv("ESCDELAY"));
    Input.Utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    Input.KeysLearned = true;
}

void LearnTerminalKeys() {
    Input.KeysLearned = false;
    Input.Bytes.clear();
}

// After a read failed at once instead of waiting: true when the terminal has
// gone (the other end of a pseudo-terminal closed, or input at its end).
static bool InputGone(int& QuickFailures) {
    pollfd Waiting = {STDIN_FILENO, POLLIN, 0};
    if (poll(&Waiting, 1, 0) > 0 && (Waiting.revents & (POLLHUP | POLLERR | POLLNVAL))) return true;
    return ++QuickFailures >= 8;
}

// The terminal's real size differs from what curses last took.
static bool TerminalResized() {
    winsize Size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &Size) != 0 || Size.ws_row == 0 || Size.ws_col == 0) return false;
    return Size.ws_row != LINES || Size.ws_col != COLS;
}

// Curses learns the new size, and the whole page is drawn afresh (or the
// request to enlarge the terminal shown).
static void FollowResize() {
    winsize Size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &Size) != 0) return;
    resize_term(Size.ws_row, Size.ws_col);
    untouchwin(stdscr);  // curses never draws stdscr
    Shown.PageValid = false;
    Shown.Cursor = {};
    BackendPresent();
}

enum class InputWait { Ready, Interrupted, TimedOut };

// Waits until input arrives, a signal is caught or the timeout passes (null:
// no timeout). Every signal is held back from the check of CaughtSignal and
// the size until the wait itself begins, so that one caught in between still
// ends the wait.
static InputWait WaitForInput(const timespec* Timeout) {
    sigset_t Everything, Before;
    sigfillset(&Everything);
    sigprocmask(SIG_BLOCK, &Everything, &Before);
    InputWait Result = InputWait::Interrupted;
    if (CaughtSignal == 0 && !TerminalResized()) {
        pollfd Waiting = {STDIN_FILENO, POLLIN, 0};
        int Ready = ppoll(&Waiting, 1, Timeout, &Before);
        Result = Ready > 0 ? InputWait::Ready : Ready == 0 ? InputWait::TimedOut : InputWait::Interrupted;
        // A wait that fails for any other reason would fail again at once:
        // the terminal cannot be read, which ends the program as a hang-up does.
        if (Ready < 0 && errno != EINTR) CaughtSignal = SIGHUP;
    }
    sigprocmask(SIG_SETMASK, &Before, nullptr);
    return Result;
}

// Hands the complete keys at the front of the waiting bytes on; the
// unfinished start of one stays until its next byte or the end of the Esc delay.
static bool TakeKeys() {
    bool GotKey = false;
    if (Input.Bytes.empty()) return false;
    // Bytes already waiting to be read count as arriving in time.
    pollfd Waiting = {STDIN_FILENO, POLLIN, 0};
    bool MoreMayCome = std::chrono::steady_clock::now() < Input.Deadline ||
                       (poll(&Waiting, 1, 0) > 0 && (Waiting.revents & POLLIN));
    std::size_t Taken = 0;
    while (Taken < Input.Bytes.size() && CaughtSignal == 0) {
        InputKey Next =
            ReadInputKey(std::string_view(Input.Bytes).substr(Taken), MoreMayCome, Input.Utf8, PasteInProgress());
        if (Next.Length == 0) break;
        Taken += Next.Length;
        // Keys typed while the page cannot be seen are dropped, all but Break (Ctrl-\).
        GotKey = DeliverKey(Next.Key, !Shown.EnlargeRequest) || GotKey;
    }
    Input.Bytes.erase(0, Taken);
    return GotKey;
}

void BackendFetchKeys(bool Wait) {
    if (!Session.Started) return;
    if (!Input.KeysLearned) LearnKeys();
    using Clock = std::chrono::steady_clock;
    bool GotKey = false;
    int QuickFailures = 0;
    while (CaughtSignal == 0) {
        GotKey = TakeKeys() || GotKey;
        // Without a key yet, wait for one, or for the rest of an unfinished
        // one until the Esc delay ends; otherwise only take what is there.
        bool Blocking = Wait && !GotKey;
        timespec Limit{};
        const timespec* Timeout = &Limit;
        if (Blocking && Input.Bytes.empty()) {
            Timeout = nullptr;
        } else if (Blocking) {
            auto Left = std::chrono::duration_cast<std::chrono::nanoseconds>(Input.Deadline - Clock::now()).count();
            if (Left > 0) Limit = {static_cast<time_t>(Left / 1000000000), static_cast<long>(Left % 1000000000)};
        }
        InputWait Result = WaitForInput(Timeout);
        if (Result == InputWait::Interrupted) {
            if (CaughtSignal == 0 && TerminalResized()) FollowResize();
            continue;
        }
        if (Result == InputWait::TimedOut) {
            if (!Blocking) return;
            continue;
        }
        char Bytes[256];
        ssize_t Count = read(STDIN_FILENO, Bytes, sizeof Bytes);
        if (Count > 0) {
            QuickFailures = 0;
            Input.Bytes.append(Bytes, static_cast<std::size_t>(Count));
            Input.Deadline = Clock::now() + std::chrono::milliseconds(Input.EscapeDelay);
        } else if (!(Count < 0 && (errno == EINTR || errno == EAGAIN)) && InputGone(QuickFailures)) {
            CaughtSignal = SIGHUP;  // a hang-up ends the program like SIGHUP
        }
    }
}
