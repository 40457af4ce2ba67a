#pragma once
// The 8x8 console font built into the program: the bytes of the PSF file
// that the build machine had, uncompressed at build time.

#include <cstdint>
#include <span>

// No bytes when the build had no such font.
std::span<const std::uint8_t> builtInFont8x8Psf();
