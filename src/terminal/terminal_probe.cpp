#include "terminal/terminal_probe.h"

#include <cstddef>
#include <optional>

namespace {

constexpr char kEsc = '\x1b';
// Longest reply we wait for; anything longer is not one of ours.
constexpr std::size_t kMaxReply = 256;

enum class Form { NotReply, Partial, Reply };

struct Match {
    Form form = Form::NotReply;
    std::size_t length = 0;
};

// A list of decimal parameters separated by ';' ("" gives no parameters);
// nothing when another byte is in it.
std::optional<std::vector<int>> parameterList(std::string_view text) {
    std::vector<int> values;
    if (text.empty()) return values;
    int value = 0;
    for (char c : text) {
        if (c == ';') {
            values.push_back(value);
            value = 0;
        } else if (c >= '0' && c <= '9') {
            if (value < 1000000) value = value * 10 + (c - '0');
        } else {
            return std::nullopt;
        }
    }
    values.push_back(value);
    return values;
}

// ESC [ private? parameters intermediates final (ECMA-48 5.4).
Match matchCsi(std::string_view s, ProbeReplies& replies) {
    std::size_t i = 2;
    char marker = 0;
    if (i < s.size() && s[i] >= '<' && s[i] <= '?') marker = s[i++];
    const std::size_t paramStart = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= ';') ++i;
    const std::size_t paramEnd = i;
    while (i < s.size() && s[i] >= ' ' && s[i] <= '/') ++i;
    const std::size_t interEnd = i;
    if (i >= s.size()) return {i < kMaxReply ? Form::Partial : Form::NotReply, 0};
    const char final = s[i];
    if (final < '@' || final > '~') return {};
    const std::size_t length = i + 1;

    auto params = parameterList(s.substr(paramStart, paramEnd - paramStart));
    if (!params) return {};
    const std::string_view inter = s.substr(paramEnd, interEnd - paramEnd);

    if (marker == '?' && inter.empty() && final == 'c') {
        replies.deviceAttributesSeen = true;
        replies.deviceAttributes = *params;
        return {Form::Reply, length};
    }
    if (marker == '?' && inter == "$" && final == 'y' && params->size() == 2) {
        if ((*params)[0] == 2026) replies.synchronizedOutput = (*params)[1];
        return {Form::Reply, length};
    }
    if (marker == 0 && inter.empty() && final == 't' && params->size() == 3) {
        const int kind = (*params)[0];
        if (kind == 6) {
            replies.cellPixelHeight = (*params)[1];
            replies.cellPixelWidth = (*params)[2];
            return {Form::Reply, length};
        }
        if (kind == 4) {
            replies.windowPixelHeight = (*params)[1];
            replies.windowPixelWidth = (*params)[2];
            return {Form::Reply, length};
        }
    }
    return {};
}

// ESC <introducer> content ESC \ : the content, or how far the match got.
struct StringMatch {
    Form form = Form::NotReply;
    std::size_t length = 0;
    std::string_view content;
};

StringMatch matchStringSequence(std::string_view s) {
    for (std::size_t i = 2; i < s.size(); ++i) {
        if (s[i] != kEsc) continue;
        if (i + 1 >= s.size()) return {Form::Partial, 0, {}};
        if (s[i + 1] != '\\') return {};
        return {Form::Reply, i + 2, s.substr(2, i - 2)};
    }
    return {s.size() < kMaxReply ? Form::Partial : Form::NotReply, 0, {}};
}

bool opensWith(std::string_view text, std::string_view prefix, bool complete) {
    if (text.size() < prefix.size()) return !complete && prefix.substr(0, text.size()) == text;
    return text.substr(0, prefix.size()) == prefix;
}

// DECRQSS reply: ESC P Ps $ r Pt ESC \ with Ps 0 or 1 (terminals differ on
// which one means valid); Pt "2 q" gives the shape "2".
Match matchDcs(std::string_view s, ProbeReplies& replies) {
    StringMatch m = matchStringSequence(s);
    std::string_view content = m.form == Form::Reply ? m.content : s.substr(2);
    const bool complete = m.form == Form::Reply;
    const bool opens = opensWith(content, "1$r", complete) || opensWith(content, "0$r", complete);
    if (!opens || m.form == Form::NotReply) return {};
    if (!complete) return {Form::Partial, 0};

    std::string_view text = content.substr(3);
    if (text.size() >= 3 && text.substr(text.size() - 2) == " q") {
        std::string_view digits = text.substr(0, text.size() - 2);
        bool allDigits = true;
        for (char c : digits) allDigits = allDigits && c >= '0' && c <= '9';
        if (allDigits) replies.cursorShape = std::string(digits);
    }
    return {Form::Reply, m.length};
}

// Kitty graphics reply: ESC _ G keys ; message ESC \ .
Match matchApc(std::string_view s, ProbeReplies& replies) {
    StringMatch m = matchStringSequence(s);
    const bool complete = m.form == Form::Reply;
    std::string_view content = complete ? m.content : s.substr(2);
    if (!opensWith(content, "G", complete) || m.form == Form::NotReply) return {};
    if (!complete) return {Form::Partial, 0};

    std::string_view body = content.substr(1);
    const std::size_t semicolon = body.find(';');
    if (semicolon != std::string_view::npos) {
        std::string_view keys = body.substr(0, semicolon);
        std::string_view message = body.substr(semicolon + 1);
        bool ours = false;
        std::size_t start = 0;
        while (start <= keys.size()) {
            std::size_t comma = keys.find(',', start);
            if (comma == std::string_view::npos) comma = keys.size();
            if (keys.substr(start, comma - start) == "i=31") ours = true;
            start = comma + 1;
        }
        if (ours && message == "OK") replies.kittyGraphics = true;
    }
    return {Form::Reply, m.length};
}

Match matchReply(std::string_view s, ProbeReplies& replies) {
    if (s.size() < 2) return {Form::Partial, 0};
    switch (s[1]) {
        case '[': return matchCsi(s, replies);
        case 'P': return matchDcs(s, replies);
        case '_': return matchApc(s, replies);
        default: return {};
    }
}

}  // namespace

std::string probeQueries() {
    return "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
           "\x1b[16t"
           "\x1b[14t"
           "\x1bP$q q\x1b\\"
           "\x1b[?2026$p"
           "\x1b[c";
}

void scanProbeBytes(ProbeScan& scan, std::string_view bytes) {
    if (scan.replies.deviceAttributesSeen) {
        scan.keys.append(bytes);
        return;
    }
    scan.pending.append(bytes);
    const std::string_view s = scan.pending;
    std::size_t i = 0;
    while (i < s.size()) {
        if (scan.replies.deviceAttributesSeen) {
            scan.keys.append(s.substr(i));
            i = s.size();
            break;
        }
        if (s[i] != kEsc) {
            scan.keys.push_back(s[i++]);
            continue;
        }
        Match m = matchReply(s.substr(i), scan.replies);
        if (m.form == Form::Partial) break;
        if (m.form == Form::Reply) {
            i += m.length;
        } else {
            scan.keys.push_back(s[i++]);
        }
    }
    scan.pending.erase(0, i);
}

void finishProbeScan(ProbeScan& scan) {
    scan.keys.append(scan.pending);
    scan.pending.clear();
}

bool hasSixel(const ProbeReplies& replies) {
    // The first parameter is the device class (62, 63, 64, 65 ...); the
    // features follow it.
    for (std::size_t i = 1; i < replies.deviceAttributes.size(); ++i) {
        if (replies.deviceAttributes[i] == 4) return true;
    }
    return false;
}

CellPixels cellPixelSize(const ProbeReplies& replies, const WindowSize& window) {
    if (window.columns > 0 && window.rows > 0) {
        CellPixels kernel{window.pixelWidth / window.columns, window.pixelHeight / window.rows};
        if (kernel.width > 0 && kernel.height > 0) return kernel;
    }
    if (replies.cellPixelWidth > 0 && replies.cellPixelHeight > 0) {
        return {replies.cellPixelWidth, replies.cellPixelHeight};
    }
    if (window.columns > 0 && window.rows > 0) {
        CellPixels area{replies.windowPixelWidth / window.columns, replies.windowPixelHeight / window.rows};
        if (area.width > 0 && area.height > 0) return area;
    }
    return {};
}
