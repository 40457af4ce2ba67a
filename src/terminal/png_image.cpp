#include "terminal/png_image.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "console/pc_palette.h"

namespace {

constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr unsigned char kFilterNone = 0;
constexpr unsigned char kFilterUp = 2;

void appendBigEndian(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value >> 24);
    out += static_cast<char>(value >> 16 & 0xff);
    out += static_cast<char>(value >> 8 & 0xff);
    out += static_cast<char>(value & 0xff);
}

void appendChunk(std::string& out, const char* type, const std::string& data) {
    appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.append(type, 4);
    out += data;
    const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
    appendBigEndian(
        out, static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), bytes, static_cast<uInt>(out.size() - start))));
}

// A window of 4 KB reaches the row above (at most 2049 bytes at 4096
// pixels); with a small hash the compressor's state stays small enough to
// be taken from the heap and not mapped afresh for every rectangle.
constexpr int kWindowBits = 12;
constexpr int kMemoryLevel = 5;
// Repeats of a row worth this many bytes or more are written as one long
// copy of the row above by hand, in a few symbols, and never pass through
// zlib: at a large factor most of the image is such repeats.
constexpr std::size_t kHandCopyBytes = 4096;

// Bits as deflate packs them, least significant first (RFC 1951).
class BitSink {
public:
    explicit BitSink(std::string& out) : out_(out) {}
    void put(std::uint32_t value, int count) {
        bits_ |= static_cast<std::uint64_t>(value) << count_;
        count_ += count;
        while (count_ >= 8) {
            out_ += static_cast<char>(bits_ & 0xff);
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    // A Huffman code goes most significant bit first.
    void putCode(std::uint32_t code, int length) {
        std::uint32_t reversed = 0;
        for (int i = 0; i < length; ++i) reversed |= (code >> i & 1u) << (length - 1 - i);
        put(reversed, length);
    }
    void padToByte() {
        if (count_ > 0) put(0, 8 - count_);
    }

private:
    std::string& out_;
    std::uint64_t bits_ = 0;
    int count_ = 0;
};

// A symbol of the fixed literal/length code (RFC 1951, 3.2.6).
void putFixedSymbol(BitSink& sink, int symbol) {
    if (symbol < 144) return sink.putCode(static_cast<std::uint32_t>(0x30 + symbol), 8);
    if (symbol < 256) return sink.putCode(static_cast<std::uint32_t>(0x190 + symbol - 144), 9);
    if (symbol < 280) return sink.putCode(static_cast<std::uint32_t>(symbol - 256), 7);
    sink.putCode(static_cast<std::uint32_t>(0xC0 + symbol - 280), 8);
}

constexpr int kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistanceBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                 33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                  6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void putMatch(BitSink& sink, int length, int distance) {
    int l = 28;
    while (kLengthBase[l] > length) --l;
    putFixedSymbol(sink, 257 + l);
    sink.put(static_cast<std::uint32_t>(length - kLengthBase[l]), kLengthExtra[l]);
    int d = 29;
    while (kDistanceBase[d] > distance) --d;
    sink.putCode(static_cast<std::uint32_t>(d), 5);
    sink.put(static_cast<std::uint32_t>(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

// The zlib stream of the image's rows. Rows that differ from the row above
// go through zlib's deflate (raw, at its fastest level) a batch at a time;
// a row's repeats are sent as "up" filter zeros through zlib when few, and
// as one copy of the row above, in blocks written here, when many.
class ImageDataStream {
public:
    // Wide rows are runs of zeros and of few colours, which run-length
    // matching alone finds at once; narrow rows repeat with their filter
    // byte between, a pattern as long as the row, which takes matching at
    // any distance.
    explicit ImageDataStream(std::size_t rowLength) : rowLength_(rowLength), up_(rowLength, 0) {
        up_[0] = kFilterUp;
        deflateInit2(&stream_, 1, Z_DEFLATED, -kWindowBits, kMemoryLevel, rowLength >= 64 ? Z_RLE : Z_DEFAULT_STRATEGY);
        pending_.reserve(kBatch);
        out_ = "\x78\x01";  // deflate with a 32 KB window, no dictionary
    }
    ~ImageDataStream() { deflateEnd(&stream_); }
    ImageDataStream(const ImageDataStream&) = delete;
    ImageDataStream& operator=(const ImageDataStream&) = delete;

    // A row that is not the one before (filter byte first).
    void addRow(const std::vector<unsigned char>& row) {
        sendRepeats();
        feed(row.data(), row.size());
        lastRow_ = row;
    }
    // The last row, `times` more times.
    void repeatRow(std::size_t times) { repeats_ += times; }

    std::string finish() {
        sendRepeats();
        compress(Z_FINISH);
        appendBigEndian(out_, static_cast<std::uint32_t>(adler_));
        return std::move(out_);
    }

private:
    static constexpr std::size_t kBatch = 32768;

    void feed(const unsigned char* data, std::size_t size) {
        adler_ = adler32(adler_, data, static_cast<uInt>(size));
        pending_.insert(pending_.end(), data, data + size);
        if (pending_.size() >= kBatch) compress(Z_NO_FLUSH);
    }

    void compress(int flush) {
        stream_.next_in = pending_.data();
        stream_.avail_in = static_cast<uInt>(pending_.size());
        std::array<unsigned char, 16384> buffer;
        do {
            stream_.next_out = buffer.data();
            stream_.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream_, flush);
            out_.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - stream_.avail_out);
        } while (stream_.avail_out == 0);
        pending_.clear();
    }

    void sendRepeats() {
        const std::size_t bytes = repeats_ * rowLength_;
        if (bytes >= kHandCopyBytes) {
            copyRowAbove(bytes);
        } else {
            for (std::size_t k = 0; k < repeats_; ++k) feed(up_.data(), up_.size());
        }
        repeats_ = 0;
    }

    // `bytes` copied from one row back, as matches of a fixed-code block.
    // zlib's output is first brought to a byte boundary with its history
    // forgotten (a full flush), so that it never refers back across bytes it
    // did not write; the block ends with an empty stored block, which brings
    // the stream to a byte boundary again.
    void copyRowAbove(std::size_t bytes) {
        compress(Z_FULL_FLUSH);
        BitSink sink(out_);
        sink.put(0, 1);  // not the last block
        sink.put(1, 2);  // fixed codes
        const int distance = static_cast<int>(rowLength_);
        for (std::size_t left = bytes; left > 0;) {
            int length = static_cast<int>(std::min<std::size_t>(left, 258));
            if (left > 258 && left - 258 < 3) length = static_cast<int>(left - 3);  // the last match takes at least 3
            putMatch(sink, length, distance);
            left -= static_cast<std::size_t>(length);
        }
        putFixedSymbol(sink, 256);  // end of block
        sink.put(0, 3);             // an empty stored block, not the last
        sink.padToByte();
        out_.append("\x00\x00\xff\xff", 4);
        adler_ = adler32_combine(adler_, repeatedChecksum(bytes / rowLength_), static_cast<z_off_t>(bytes));
    }

    // The checksum of the last row sent `times` times over.
    uLong repeatedChecksum(std::size_t times) const {
        uLong result = adler32(0, nullptr, 0);
        uLong power = adler32(adler32(0, nullptr, 0), lastRow_.data(), static_cast<uInt>(lastRow_.size()));
        z_off_t powerLength = static_cast<z_off_t>(rowLength_);
        for (std::size_t k = times; k > 0; k >>= 1) {
            if (k & 1) result = adler32_combine(result, power, powerLength);
            power = adler32_combine(power, power, powerLength);
            powerLength *= 2;
        }
        return result;
    }

    std::size_t rowLength_;
    std::vector<unsigned char> up_;
    std::vector<unsigned char> lastRow_;
    std::size_t repeats_ = 0;
    z_stream stream_{};
    std::vector<unsigned char> pending_;
    uLong adler_ = adler32(0, nullptr, 0);
    std::string out_;
};

int bitDepthFor(int colours) { return colours <= 2 ? 1 : colours <= 4 ? 2 : 4; }

}  // namespace

std::string pictureRectanglePng(const TitlePicture& picture, const PixelRect& rect, int factor) {
    factor = std::max(1, factor);
    const int width = rect.width * factor;
    const int height = rect.height * factor;
    int highest = 0;
    for (int y = rect.y; y < rect.y + rect.height; ++y)
        for (int x = rect.x; x < rect.x + rect.width; ++x)
            highest = std::max(highest, picture[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] & 0x0f);
    const int colours = highest + 1;
    const int depth = bitDepthFor(colours);
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * static_cast<std::size_t>(depth) + 7) / 8;

    // Each row: its filter byte, then the pixels packed from the high bits.
    std::vector<unsigned char> row(rowBytes + 1);
    ImageDataStream data(rowBytes + 1);
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        const auto& source = picture[static_cast<std::size_t>(y)];
        const bool sameAsAbove = y > rect.y && std::equal(source.begin() + rect.x, source.begin() + rect.x + rect.width,
                                                          picture[static_cast<std::size_t>(y - 1)].begin() + rect.x);
        if (sameAsAbove) {
            data.repeatRow(static_cast<std::size_t>(factor));
            continue;
        }
        std::fill(row.begin(), row.end(), 0);
        row[0] = kFilterNone;
        std::size_t bit = 0;
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            const unsigned value = source[static_cast<std::size_t>(x)] & 0x0f;
            for (int k = 0; k < factor; ++k, bit += static_cast<std::size_t>(depth)) {
                row[1 + bit / 8] = static_cast<unsigned char>(row[1 + bit / 8] | value << (8 - depth - bit % 8));
            }
        }
        data.addRow(row);
        data.repeatRow(static_cast<std::size_t>(factor - 1));
    }

    std::string header;
    appendBigEndian(header, static_cast<std::uint32_t>(width));
    appendBigEndian(header, static_cast<std::uint32_t>(height));
    header += static_cast<char>(depth);
    header += '\3';          // colour type 3: palette
    header.append(3, '\0');  // deflate, adaptive filters, no interlace
    std::string palette;
    for (int c = 0; c < colours; ++c) {
        const Rgb& rgb = kPcColours[static_cast<std::size_t>(c)];
        palette += static_cast<char>(rgb.red);
        palette += static_cast<char>(rgb.green);
        palette += static_cast<char>(rgb.blue);
    }
    std::string png(reinterpret_cast<const char*>(kSignature), sizeof kSignature);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "PLTE", palette);
    appendChunk(png, "IDAT", data.finish());
    appendChunk(png, "IEND", "");
    return png;
}
