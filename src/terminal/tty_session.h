#pragma once
// The terminal session: raw mode, the undo actions that put the terminal back
// as the user had it, and the signals that must put it back too.
//
// Every change made to the terminal is pushed as an undo action, and the
// actions run newest first on every way out: the normal end, the break keys,
// SIGTERM/SIGHUP/SIGINT/SIGQUIT (restore, then the signal again with its old
// disposition), SIGTSTP (restore and stop; on continue the caller enters raw
// mode again and redraws) and the crash signals. The actions live in static
// storage and run with async-signal-safe calls only (write, tcsetattr,
// sigaction), so the handlers run them too. A restoring signal that comes
// while the program writes to the terminal or changes the session waits for
// the end of that, so that its restore never lands inside an escape sequence.
// SIGWINCH and SIGCONT only note themselves and wake the main loop through a
// self-pipe.

#include <string_view>

// Installs the handlers; each old disposition is pushed as an undo action.
// A terminating signal the user had ignored (nohup) stays ignored.
bool installSignalHandlers();

// Raw mode on fd, entered with TCSANOW so typed-ahead keys survive: no echo,
// no line editing, no signals from keys, no flow control, no CR/NL mapping,
// no output processing, 8-bit bytes, reads of at least one byte. The termios
// before it is pushed as an undo action. False when fd has no termios.
bool enterRawMode(int fd);

// The bytes that put the screen back (colours reset, cursor shape and
// visibility, cursor below the page), written to fd on the way out before the
// termios is restored. Pushed as an undo action on first use; later calls
// replace the bytes, with the restoring signals held back so that a handler
// never sees half of them.
void setRestoreBytes(int fd, std::string_view bytes);

// Writes all of bytes to fd with the restoring signals held back, so that no
// restore lands inside an escape sequence. False on a write error.
bool writeToTerminal(int fd, std::string_view bytes);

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
