#include "app/command_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <streambuf>

#include "console/exit_status.h"

namespace {

// A stream buffer over stdout that remembers the error of the first write
// that failed; after it every write fails, so the command stops early.
class StandardOutputBuffer : public std::streambuf {
public:
    StandardOutputBuffer() { setp(buffer_.get(), buffer_.get() + kSize); }

    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override {
        if (!flushBuffer()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override { return flushBuffer() && std::fflush(stdout) == 0 ? 0 : fail(); }

private:
    bool flushBuffer() {
        if (error_ != 0) return false;
        const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
        errno = 0;
        if (size > 0 && std::fwrite(pbase(), 1, size, stdout) != size) return fail() == 0;
        setp(buffer_.get(), buffer_.get() + kSize);
        return true;
    }

    int fail() {
        if (error_ == 0) error_ = errno != 0 ? errno : EIO;
        return -1;
    }

    static constexpr std::size_t kSize = 64 * 1024;
    std::unique_ptr<char[]> buffer_{new char[kSize]};  // not cleared: a short table touches few of its pages
    int error_ = 0;
};

}  // namespace

int runCommandOnStandardOutput(const NamedCommand& command, std::span<const std::string> arguments) {
    StandardOutputBuffer buffer;
    std::ostream out(&buffer);
    std::ostringstream err;
    const int status = command.run(arguments, out, err);
    out.flush();
    std::fputs(err.str().c_str(), stderr);
    if (buffer.error() == 0) return status;
    if (buffer.error() == EPIPE) return kExitBrokenPipe;
    std::fprintf(stderr, "reattanze %.*s: cannot write to standard output: %s\n", static_cast<int>(command.name.size()),
                 command.name.data(), std::strerror(buffer.error()));
    return kExitWriteError;
}
