#include "support/kitty_transmission.h"

#include <zlib.h>

std::vector<KittyCommand> kittyCommands(std::string_view bytes) {
    std::vector<KittyCommand> out;
    for (std::size_t at = bytes.find("\x1b_G"); at != std::string_view::npos; at = bytes.find("\x1b_G", at + 1)) {
        std::size_t end = bytes.find("\x1b\\", at);
        std::string_view body = bytes.substr(at + 3, end - at - 3);
        std::size_t semicolon = body.find(';');
        std::string_view control = body.substr(0, semicolon);
        KittyCommand command;
        if (semicolon != std::string_view::npos) command.payload = std::string(body.substr(semicolon + 1));
        while (!control.empty()) {
            std::size_t comma = control.find(',');
            std::string_view pair = control.substr(0, comma);
            std::size_t eq = pair.find('=');
            command.keys[std::string(pair.substr(0, eq))] = std::string(pair.substr(eq + 1));
            control = comma == std::string_view::npos ? std::string_view() : control.substr(comma + 1);
        }
        out.push_back(command);
    }
    return out;
}

// Standard base64 decoding; false on any character outside the alphabet or a bad length.
bool decodeBase64(std::string_view text, std::string& out) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (text.size() % 4 != 0) return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 4) {
        unsigned v = 0;
        int pad = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            char ch = text[i + k];
            std::size_t index = alphabet.find(ch);
            if (ch == '=' && i + 4 == text.size() && k >= 2) {
                ++pad;
                index = 0;
            } else if (index == std::string::npos || pad > 0) {
                return false;
            }
            v = v << 6 | static_cast<unsigned>(index);
        }
        out += static_cast<char>(v >> 16);
        if (pad < 2) out += static_cast<char>(v >> 8 & 0xff);
        if (pad < 1) out += static_cast<char>(v & 0xff);
    }
    return true;
}

KittyTransmission kittyPixels(const std::vector<KittyCommand>& commands, std::size_t expectedBytes) {
    KittyTransmission sent;
    std::string base;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const bool last = i + 1 == commands.size();
        const auto more = commands[i].keys.find("m");
        if (more == commands[i].keys.end() || more->second != (last ? "0" : "1")) {
            sent.fault = "chunk " + std::to_string(i) + ": m is not " + (last ? "0" : "1");
            return sent;
        }
        if (last ? commands[i].payload.size() > kKittyChunk : commands[i].payload.size() != kKittyChunk) {
            sent.fault = "chunk " + std::to_string(i) + ": " + std::to_string(commands[i].payload.size()) + " bytes";
            return sent;
        }
        base += commands[i].payload;
    }
    std::string zipped;
    if (!decodeBase64(base, zipped)) {
        sent.fault = "the payload is not base64";
        return sent;
    }
    std::string pixels(expectedBytes, '\0');
    uLongf size = static_cast<uLongf>(expectedBytes);
    if (uncompress(reinterpret_cast<Bytef*>(pixels.data()), &size, reinterpret_cast<const Bytef*>(zipped.data()),
                   static_cast<uLong>(zipped.size())) != Z_OK ||
        size != expectedBytes) {
        sent.fault = "the payload does not inflate to " + std::to_string(expectedBytes) + " bytes";
        return sent;
    }
    sent.pixels = std::move(pixels);
    return sent;
}
