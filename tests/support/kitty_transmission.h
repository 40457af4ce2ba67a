#pragma once
// Kitty graphics commands taken apart for tests: the keys and payload of each
// APC command, and a chunked, zlib-compressed, base64 transmission put back
// together into its pixels.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct KittyCommand {
    std::map<std::string, std::string> keys;
    std::string payload;
};

// Every kitty graphics command (ESC _ G keys ; payload ESC \\) in the bytes.
std::vector<KittyCommand> kittyCommands(std::string_view bytes);

// Standard base64 decoding; false on any character outside the alphabet or a bad length.
bool decodeBase64(std::string_view text, std::string& out);

// The base64 bytes of every chunk but the last.
inline constexpr std::size_t kKittyChunk = 4096;

struct KittyTransmission {
    std::string pixels;
    std::string fault;  // empty when well formed
};

// Reassembles a transmission and checks its chunks: payloads of kKittyChunk
// bytes but the last, m=1 on all but the last, the whole inflating to
// expectedBytes.
KittyTransmission kittyPixels(const std::vector<KittyCommand>& commands, std::size_t expectedBytes);
