#include "console/font8x8.h"

#include <cstdint>
#include <optional>
#include <span>

#include "console/psf_font.h"

std::optional<Font8x8> parseFont8x8(std::span<const std::uint8_t> psf) { return parsePsfFont<Font8x8>(psf); }
