#pragma once
// The exit statuses of the program and of its commands, in one place.

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;       // a command could not do its work (no bobbin carries the choke)
inline constexpr int kExitWriteError = 1;    // the answer could not be written to standard output
inline constexpr int kExitNoTerminal = 1;    // the interactive program without a terminal
inline constexpr int kExitUsage = 2;         // bad command line or bad input values
inline constexpr int kExitBrokenPipe = 141;  // the reader closed the pipe: quiet, as if SIGPIPE (13) had ended it
inline constexpr int kExitBreak = 130;       // the run ended by the break keys (128 + SIGINT)
