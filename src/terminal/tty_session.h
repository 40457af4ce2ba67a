#pragma once
// The terminal session: raw mode, the undo actions that put the terminal back
// as the user had it, and the signals that must put it back too.
//
// Every change made to the terminal is pushed as an undo action, and the
// actions run newest first on every way out: the normal end, the break keys,
// every signal whose default action ends the process (restore, then the
// signal again with its old disposition), SIGTSTP (restore and stop; on
// continue the caller enters raw mode again and redraws) and the crash
// signals. The actions live in static
// storage and run with async-signal-safe calls only (write, tcsetattr,
// sigaction, poll), so the handlers run them too. A restoring signal that
// comes while the program changes the session waits for the end of that; one
// that comes while the program writes to the terminal ends the write where it
// is, so that a terminal that no longer reads never holds the program. Its
// handler then drops what the terminal has not read and sends the restore
// with a bounded wait: the terminal, when it reads again, finds no half
// frame before it, and the tty modes are put back whether it reads or not.
// SIGWINCH and SIGCONT only note themselves and wake the main loop through a
// self-pipe.

#include <string_view>

// Installs the handlers; each old disposition is pushed as an undo action.
// A signal the user had ignored (nohup) stays ignored, but for the faults
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), which end the program whatever.
bool installSignalHandlers();

// Raw mode on fd, entered with TCSANOW so typed-ahead keys survive: no echo,
// no line editing, no signals from keys, no flow control, no CR/NL mapping,
// no output processing, 8-bit bytes, reads of at least one byte. The termios
// before it is pushed as an undo action. False when fd has no termios.
bool enterRawMode(int fd);

// A descriptor of its own for writing to the terminal of fd, non-blocking,
// so that a write to a terminal that does not read waits in poll, which a
// signal ends. Where the terminal cannot be opened again, fd itself: the
// flags of its file description, which the shell shares, are left alone,
// and each write waits in poll before it gives the terminal a small piece.
int openTerminalOutput(int fd);

// The bytes that put the screen back (colours reset, cursor shape and
// visibility, cursor below the page), written to fd on the way out before the
// termios is restored; afterCutFrame are those for a terminal whose last
// frame may have been cut short (they also close what the frame left open).
// Pushed as an undo action on first use; later calls replace the bytes, with
// the restoring signals held back so that a handler never sees half of them.
void setRestoreBytes(int fd, std::string_view bytes, std::string_view afterCutFrame);

// Writes all of bytes to fd (non-blocking: waits for the terminal in poll).
// A restoring signal meanwhile stops the write and is then raised: it
// restores and ends the program (or stops it; the write then gives false and
// the terminal's part of the frame has been dropped). False when not all of
// the bytes went out.
bool writeToTerminal(int fd, std::string_view bytes);

// While the terminal's answers to the start-up queries are due, a restoring
// signal is held back: it wakes signalWakeFd and stops a write, and the
// caller reads and drops the answers still due (for a bounded time) before
// it ends the wait, which raises the signal. So the terminal is given back
// with none of those answers left to land in the shell's input.
void holdSignalsForReplies();
// A restoring signal came while the answers were due.
bool signalHeldForReplies();
// Ends the wait for the answers; a signal held back meanwhile is raised now.
void releaseSignalsAfterReplies();

// The read end of the self-pipe: readable when a signal waits to be handled.
int signalWakeFd();

// Empties the self-pipe, once a wait has found it readable.
void drainSignalWake();

struct PendingSignals {
    bool resized = false;    // SIGWINCH
    bool continued = false;  // SIGCONT: the terminal may have been given back
};

// The signals noted since the last call (no system call).
PendingSignals takePendingSignals();

// After a stop: raw mode on again with the termios of the start (the saved
// one is kept), and the restore bytes armed again. The caller then sends its
// start sequence and redraws in full.
bool resumeRawMode();

// Runs every undo action, newest first, each once: the screen bytes, the
// termios, the old signal dispositions. Safe to call again.
void restoreTerminal();
