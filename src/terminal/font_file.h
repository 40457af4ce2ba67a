#pragma once
// The console font of the title screen, read from the system: the file
// reading and gzip decompression happen here, at the program's edge, and
// the console parses the bytes.

#include <optional>
#include <string>

#include "console/font8x16.h"
#include "console/font8x8.h"

// A PSF font file, plain or gzip-compressed; nothing when it cannot be read,
// is no regular file (a FIFO, a device), is damaged or too large, or is no
// usable 8x8 font.
std::optional<Font8x8> loadFont8x8(const std::string& path);

// The same for a font of 8x16 glyphs.
std::optional<Font8x16> loadFont8x16(const std::string& path);

// The system's console font folder (Debian's console-setup-linux fills it).
inline constexpr const char* kSystemFontFolder = "/usr/share/consolefonts";

// The first usable 8x8 font in the system's console font folder, or nothing.
std::optional<Font8x8> loadSystemFont8x8();

// The same in another folder holding fonts of the same names.
std::optional<Font8x8> loadSystemFont8x8(const std::string& folder);
