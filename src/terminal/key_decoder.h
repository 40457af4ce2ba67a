#pragma once
// The key decoder: bytes read from the terminal become PC keys (a character
// code, or code 0 and a scan code). It does no I/O and has no clock: it is fed
// bytes, and told how long the input has been quiet, so that a lone ESC can be
// told from the start of an escape sequence.
//
// What it knows:
// - cursor, editing and function keys as xterm, VTE, kitty, tmux (TERM screen
//   or tmux-256color), rxvt/urxvt and the Linux console send them, in normal
//   and application cursor mode, with the xterm modifier parameter
//   (CSI 1;m X, CSI n;m ~, m = 1 + Shift 1 + Alt 2 + Ctrl 4) and rxvt's
//   suffixes (~ plain, $ Shift, ^ Ctrl, @ Ctrl-Shift);
// - Alt with a letter or digit as ESC followed by the character. xterm sends
//   Alt with a letter as a UTF-8 character instead (Alt-x as U+00F8 "ø"):
//   that is taken as the character it is;
// - UTF-8 text, turned into code page 437 bytes; a character without one,
//   like ø, is the Unmapped key, which every screen refuses, and so are the
//   glyphs of codes 1-31 (☺ must not read as Ctrl-A);
// - Ctrl-Space (byte 0) as the PC's key with code 0 and scan code 3;
// - bracketed paste (CSI 200~ … CSI 201~): its inside is text only;
// - terminal replies (device attributes, mode and setting reports, window
//   reports, cursor position and device status reports, kitty graphics
//   answers): taken out whole, split into their parts and kept for
//   takeReply; a malformed one (a number too large to be one, or a parameter
//   byte after an intermediate, as a minus sign is) is dropped whole;
// Any other escape sequence is swallowed whole, so no part of it is typed.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"

// An ESC, or an unfinished sequence, with nothing after it for this long was typed as it stands.
inline constexpr int kEscTimeoutMs = 50;
// The longest escape sequence or control string taken whole; a longer one is
// cut there and the rest of it skipped as it arrives.
inline constexpr std::size_t kMaxSequenceBytes = 256;
// Replies kept for takeReply; when more arrive the oldest is dropped.
inline constexpr std::size_t kMaxReplies = 16;

enum class Match { Key, NeedMore, NotAKey };

// The part of a cut sequence still to come: parameters up to the final byte of
// a control sequence, or the text of a control string up to its terminator.
enum class Skip { None, ControlSequence, ControlString };

// A terminal reply taken out of the input, split into its parts: a control
// sequence (ESC [ marker parameters intermediates final, ECMA-48 5.4) or a
// control string (ESC P, ESC _, ESC ] text, ended by ST or BEL).
struct TerminalReply {
    std::string bytes;            // the reply as it came ("\x1b[?62;4c")
    char introducer = 0;          // '[' control sequence; 'P', '_' or ']' control string
    char marker = 0;              // control sequence: its private marker ('?', '>'); 0: none
    std::vector<int> parameters;  // control sequence: its parameters ("?62;4c" gives 62, 4)
    std::string intermediates;    // control sequence: "$" of "?2026;2$y"
    char final = 0;               // control sequence: its final byte
    std::string text;             // control string: what stands between the introducer and ST or BEL
    friend bool operator==(const TerminalReply&, const TerminalReply&) = default;
};

struct MatchResult {
    Match match = Match::NotAKey;
    Key key{};                 // the key, for Match::Key
    std::size_t length = 0;    // bytes taken by the key or by what is swallowed; 0 for NeedMore
    bool reply = false;        // NotAKey: the bytes are one whole terminal reply
    Skip skip = Skip::None;    // NotAKey: the sequence was cut at kMaxSequenceBytes
    TerminalReply replyParts;  // a reply: its bytes and parts, from the split that recognised it
};

// Classifies the bytes at the start of `bytes` outside a paste: a key, the
// beginning of a sequence that needs more bytes, or bytes that are no key
// (dropped bytes, swallowed sequences, replies). Empty input needs more.
MatchResult matchSequence(std::string_view bytes);

struct KeyDecoder {
    std::string pending;  // bytes fed and not yet decoded, from `start` on
    std::size_t start = 0;
    bool inPaste = false;               // between CSI 200~ and CSI 201~, however long the paste waits
    Skip skipping = Skip::None;         // the rest of a cut sequence is being skipped
    std::deque<TerminalReply> replies;  // terminal replies, oldest first
    // The start-up queries wait for their answers (awaitReplies): a reply
    // that has begun is gathered whatever pauses it, up to its end.
    bool repliesDue = false;
    // repliesDue: the bytes from `start` that have waited out the Esc timeout
    // as the beginning of a reply; typed after all if what follows is none.
    std::size_t heldBytes = 0;
};

// Appends bytes read from the terminal.
void feedBytes(KeyDecoder& decoder, std::string_view bytes);

// The next decoded key, if one is complete. idleMs is the time since the last
// byte arrived: an ESC or unfinished sequence that has waited kEscTimeoutMs is
// taken as typed (Esc, then the rest as characters; ESC with one character as
// Alt with it), an unfinished UTF-8 character is dropped.
std::optional<Key> nextKey(KeyDecoder& decoder, int idleMs);

// True while bytes wait for more to come: the caller then waits for input
// with a timeout and calls nextKey again with the time that has passed.
bool hasPendingBytes(const KeyDecoder& decoder);

// The oldest terminal reply taken out of the input.
std::optional<TerminalReply> takeReply(KeyDecoder& decoder);

// From now on replies are due: ESC, ESC [ with parameters, DCS, APC and OSC
// that have begun wait past the Esc timeout for the rest of their reply, and
// so does the rest of a reply cut for its length. A lone ESC that waited and
// is followed by no reply is Esc after all.
void awaitReplies(KeyDecoder& decoder);

// The replies have come, or their time is up: the Esc timeout holds again,
// and a reply begun and left unfinished is dropped.
void stopAwaitingReplies(KeyDecoder& decoder);
