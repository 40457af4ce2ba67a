// The key decoder on arbitrary terminal input. The input is a list of reads:
// a length byte, an idle byte (the milliseconds that pass after the read,
// 0-255) and that many bytes. Checked: every key is a key the PC keyboard
// reports; what waits in the decoder stays within one sequence; a long quiet
// spell gives out or drops everything, also after the same reads decoded
// while replies are due; and, with no pause reaching the Esc timeout, how the
// bytes are split into reads changes nothing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "terminal/key_decoder.h"

namespace {

// An ESC and a sequence cut at its longest: the most that may wait undecoded.
constexpr std::size_t kMaxWaiting = kMaxSequenceBytes + 1;
constexpr int kLongQuiet = 10000;

struct Read {
    std::string_view bytes;
    int idleMs;
};

std::vector<Read> readsFrom(const std::uint8_t* data, std::size_t size) {
    std::vector<Read> reads;
    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 2);
        const int idle = data[at + 1];
        reads.push_back(Read{std::string_view(reinterpret_cast<const char*>(data + at + 2), length), idle});
        at += 2 + length;
    }
    return reads;
}

void checkKey(const Key& key) {
    if (key.code != 0) {
        fuzzCheck(key.scan == 0, "a character key carries no scan code");
    } else {
        fuzzCheck(isPcScanCode(key.scan), "a key without a character has a PC scan code");
        // Ctrl-Break is the Pause key with Ctrl, which no terminal sends.
        fuzzCheck(key.scan != ScanCode::Break, "no byte sequence is Ctrl-Break");
    }
}

void checkBounded(const KeyDecoder& decoder) {
    fuzzCheck(decoder.start <= decoder.pending.size(), "the unread bytes lie within what was fed");
    fuzzCheck(decoder.pending.size() - decoder.start <= kMaxWaiting, "at most one sequence waits");
    fuzzCheck(decoder.replies.size() <= kMaxReplies, "replies kept are capped");
    for (const TerminalReply& reply : decoder.replies) {
        fuzzCheck(!reply.bytes.empty() && reply.bytes.size() <= kMaxWaiting, "a kept reply is one sequence");
    }
}

void drainInto(KeyDecoder& decoder, int idleMs, std::vector<Key>& keys) {
    while (std::optional<Key> key = nextKey(decoder, idleMs)) {
        checkKey(*key);
        keys.push_back(*key);
    }
    checkBounded(decoder);
}

void endWithQuiet(KeyDecoder& decoder, std::vector<Key>& keys) {
    drainInto(decoder, kLongQuiet, keys);
    fuzzCheck(!hasPendingBytes(decoder), "a long quiet spell leaves nothing waiting");
    fuzzCheck(decoder.pending.size() == decoder.start, "no unread byte survives the quiet spell");
}

std::vector<std::string> repliesOf(KeyDecoder& decoder) {
    std::vector<std::string> replies;
    while (std::optional<TerminalReply> reply = takeReply(decoder)) replies.push_back(reply->bytes);
    return replies;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<Read> reads = readsFrom(data, size);

    // As the terminal reads it: each read decoded at once, then the idle time.
    KeyDecoder decoder;
    std::vector<Key> keys;
    bool timedOut = false;
    for (const Read& read : reads) {
        feedBytes(decoder, read.bytes);
        drainInto(decoder, 0, keys);
        if (read.idleMs >= kEscTimeoutMs && hasPendingBytes(decoder)) timedOut = true;
        drainInto(decoder, read.idleMs, keys);
    }
    endWithQuiet(decoder, keys);
    const std::vector<std::string> replies = repliesOf(decoder);

    // The same reads as the start-up queries read them, replies due: pauses
    // hold back no more than one sequence, and once the replies are no longer
    // due a quiet spell gives out or drops everything.
    KeyDecoder awaiting;
    std::vector<Key> awaitingKeys;
    awaitReplies(awaiting);
    for (const Read& read : reads) {
        feedBytes(awaiting, read.bytes);
        drainInto(awaiting, 0, awaitingKeys);
        drainInto(awaiting, read.idleMs, awaitingKeys);
    }
    stopAwaitingReplies(awaiting);
    endWithQuiet(awaiting, awaitingKeys);

    if (timedOut) return 0;

    // No pause gave an unfinished sequence away: the same bytes in one read,
    // and one byte per read, give the same keys and the same replies.
    std::string all;
    for (const Read& read : reads) all.append(read.bytes);

    KeyDecoder whole;
    std::vector<Key> wholeKeys;
    feedBytes(whole, all);
    drainInto(whole, 0, wholeKeys);
    endWithQuiet(whole, wholeKeys);
    fuzzCheck(wholeKeys == keys, "one read gives the keys of many reads");
    fuzzCheck(repliesOf(whole) == replies, "one read gives the replies of many reads");

    KeyDecoder bytewise;
    std::vector<Key> bytewiseKeys;
    for (std::size_t i = 0; i < all.size(); ++i) {
        feedBytes(bytewise, std::string_view(all).substr(i, 1));
        drainInto(bytewise, 0, bytewiseKeys);
    }
    endWithQuiet(bytewise, bytewiseKeys);
    fuzzCheck(bytewiseKeys == keys, "one byte per read gives the same keys");
    fuzzCheck(repliesOf(bytewise) == replies, "one byte per read gives the same replies");
    return 0;
}
