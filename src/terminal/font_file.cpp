#include "terminal/font_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// No 8x8 font comes near this; a larger file is refused instead of read.
constexpr std::size_t maxFontBytes = std::size_t{1} << 20;

using Bytes = std::vector<std::uint8_t>;

// The path opened only when it names a regular file. The open does not wait
// (a FIFO would hold it until a writer came, a device may never answer), and
// the file is then read in the usual blocking way.
int openRegularFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat status {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The whole file, uncompressed when gzip (gzread passes a plain file through
// as it is); nothing when unreadable, no regular file, damaged or too large.
std::optional<Bytes> readFontFile(const std::string& path) {
    const int fd = openRegularFile(path);
    if (fd < 0) {
        return std::nullopt;
    }
    gzFile file = gzdopen(fd, "rb");  // closes fd with the file
    if (file == nullptr) {
        ::close(fd);
        return std::nullopt;
    }
    Bytes data;
    std::uint8_t chunk[16384];
    bool ok = true;
    for (;;) {
        const int got = gzread(file, chunk, static_cast<unsigned>(sizeof chunk));
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0) {
            break;
        }
        if (data.size() + static_cast<std::size_t>(got) > maxFontBytes) {
            ok = false;
            break;
        }
        data.insert(data.end(), chunk, chunk + got);
    }
    // A compressed stream cut short ends quietly in gzread; gzerror tells.
    int status = Z_OK;
    gzerror(file, &status);
    if (status != Z_OK) {
        ok = false;
    }
    if (gzclose(file) != Z_OK) {
        ok = false;
    }
    if (!ok) {
        return std::nullopt;
    }
    return data;
}

}  // namespace

std::optional<Font8x8> loadFont8x8(const std::string& path) {
    const std::optional<Bytes> data = readFontFile(path);
    if (!data) {
        return std::nullopt;
    }
    return parseFont8x8(*data);
}

std::optional<Font8x16> loadFont8x16(const std::string& path) {
    const std::optional<Bytes> data = readFontFile(path);
    if (!data) {
        return std::nullopt;
    }
    return parseFont8x16(*data);
}

std::optional<Font8x8> loadSystemFont8x8() { return loadSystemFont8x8(kSystemFontFolder); }

std::optional<Font8x8> loadSystemFont8x8(const std::string& folder) {
    // 8x8 fonts of the console-setup package, the widest code page 437 coverage first.
    // clang-format off
    static constexpr const char* candidates[] = {
        "Uni2-VGA8.psf.gz",    "FullGreek-VGA8.psf.gz", "Arabic-VGA8.psf.gz", "FullCyrSlav-VGA8.psf.gz",
        "Uni1-VGA8.psf.gz",    "Lat2-VGA8.psf.gz",      "Lat15-VGA8.psf.gz",
    };
    // clang-format on
    for (const char* name : candidates) {
        std::optional<Font8x8> font = loadFont8x8(folder + "/" + name);
        if (font) {
            return font;
        }
    }
    return std::nullopt;
}
