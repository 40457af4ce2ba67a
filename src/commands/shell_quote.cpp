#include "commands/shell_quote.h"

#include "common/utf8.h"

namespace {

// Characters no shell gives a meaning to, anywhere in a word.
bool isPlainAscii(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("%+,-./:=@_^").find(c) != std::string_view::npos;
}

// What to do with the character at the start of `text`, and how many bytes it takes.
struct Piece {
    enum Kind { Plain, Special, Escaped } kind;
    std::size_t length;
};

Piece pieceAt(std::string_view text) {
    const unsigned char byte = static_cast<unsigned char>(text[0]);
    if (byte < 0x20 || byte == 0x7F) return {Piece::Escaped, 1};
    if (byte < 0x80) return {isPlainAscii(text[0]) ? Piece::Plain : Piece::Special, 1};
    const Utf8Decoded decoded = decodeUtf8(text);
    if (decoded.status != Utf8Status::Character) return {Piece::Escaped, 1};
    // The C1 controls: some terminals act on U+009B as on ESC [.
    if (decoded.character < 0xA0) return {Piece::Escaped, decoded.length};
    return {Piece::Plain, decoded.length};
}

// The escape of one byte inside $'...'.
std::string escaped(unsigned char byte) {
    switch (byte) {
    case '\a': return "\\a";
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\v': return "\\v";
    case '\f': return "\\f";
    case '\r': return "\\r";
    case 0x1B: return "\\e";
    default: break;
    }
    constexpr char kHex[] = "0123456789abcdef";
    return {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
}

}  // namespace

std::string shellQuoted(std::string_view text) {
    bool plain = !text.empty();
    bool escapes = false;
    for (std::size_t at = 0; at < text.size();) {
        const Piece piece = pieceAt(text.substr(at));
        plain = plain && piece.kind == Piece::Plain;
        escapes = escapes || piece.kind == Piece::Escaped;
        at += piece.length;
    }
    if (plain) return std::string(text);

    if (!escapes) {
        std::string quoted = "'";
        for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted + "'";
    }
    std::string quoted = "$'";
    for (std::size_t at = 0; at < text.size();) {
        const Piece piece = pieceAt(text.substr(at));
        if (piece.kind == Piece::Escaped) {
            for (std::size_t i = 0; i < piece.length; ++i) quoted += escaped(static_cast<unsigned char>(text[at + i]));
        } else if (text[at] == '\'' || text[at] == '\\') {
            quoted += {'\\', text[at]};
        } else {
            quoted.append(text.substr(at, piece.length));
        }
        at += piece.length;
    }
    return quoted + "'";
}
