#include "app/command_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <streambuf>

#include "common/exit_status.h"

namespace {

// A stream buffer over a sink that remembers the error of the first write
// that failed; after it every write fails, so the command stops early.
class SinkBuffer : public std::streambuf {
public:
    explicit SinkBuffer(AnswerSink& sink) : sink_(sink) { setp(buffer_.get(), buffer_.get() + kSize); }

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

    int sync() override { return flushBuffer() ? 0 : -1; }

private:
    bool flushBuffer() {
        if (error_ != 0) return false;
        const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
        if (size > 0) error_ = sink_.write(std::string_view(pbase(), size));
        setp(buffer_.get(), buffer_.get() + kSize);
        return error_ == 0;
    }

    static constexpr std::size_t kSize = 64 * 1024;
    AnswerSink& sink_;
    std::unique_ptr<char[]> buffer_{new char[kSize]};  // not cleared: a short table touches few of its pages
    int error_ = 0;
};

class StandardOutputSink : public AnswerSink {
public:
    int write(std::string_view bytes) override {
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0) return 0;
        return errno != 0 ? errno : EIO;
    }
};

}  // namespace

std::string writeFailureLine(std::string_view program, int error) {
    return std::string(program) + ": cannot write to standard output: " + std::strerror(error) + "\n";
}

int answerCommandLineInto(const CommandLine& commandLine, std::string_view version, AnswerSink& sink,
                          std::ostream& err) {
    SinkBuffer buffer(sink);
    std::ostream out(&buffer);
    const int status = answerCommandLine(commandLine, version, out, err);
    out.flush();
    if (buffer.error() == 0) return status;
    if (buffer.error() == EPIPE) return kExitBrokenPipe;
    err << writeFailureLine(programName(commandLine), buffer.error());
    return kExitWriteError;
}

int answerOnStandardOutput(const CommandLine& commandLine, std::string_view version) {
    StandardOutputSink sink;
    std::ostringstream err;
    const int status = answerCommandLineInto(commandLine, version, sink, err);
    std::fputs(err.str().c_str(), stderr);
    std::fflush(stderr);
    return status;
}
