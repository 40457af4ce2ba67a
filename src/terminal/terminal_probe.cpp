#include "terminal/terminal_probe.h"

#include <array>
#include <cstddef>
#include <optional>

#include "common/ascii_text.h"
#include "terminal/kitty_image.h"

namespace {

constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";

// The terminal names, as XTVERSION gives them, of terminals known to speak
// the kitty graphics protocol.
constexpr std::array<std::string_view, 3> kKittyGraphicsTerminals = {"kitty", "WezTerm", "ghostty"};

// The capabilities asked with XTGETTCAP, by their terminfo names.
constexpr std::string_view kDirectColourCapabilities[] = {"RGB", "Tc"};
constexpr std::string_view kColourCountCapability = "colors";

// The 24-bit background set and read back to see whether the terminal keeps it.
constexpr std::array<int, 5> kEchoColour = {48, 2, 1, 2, 3};

std::string hexOf(std::string_view text) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        out += digits[byte >> 4];
        out += digits[byte & 0x0F];
    }
    return out;
}

std::optional<int> hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// Hex pairs as text; nothing when they are not.
std::optional<std::string> textOfHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const auto high = hexDigit(hex[i]);
        const auto low = hexDigit(hex[i + 1]);
        if (!high || !low) return std::nullopt;
        out += static_cast<char>(*high * 16 + *low);
    }
    return out;
}

// A decimal number of at most nine digits; nothing otherwise.
std::optional<int> decimal(std::string_view digits) {
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : digits) {
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string capabilityQuery(std::string_view name) { return "\x1bP+q" + hexOf(name) + "\x1b\\"; }

// XTGETTCAP: "1+r" name [= value], names and values in hex; "0+r" is a no.
void takeCapability(ProbeReplies& replies, std::string_view text) {
    if (!text.starts_with("1+r")) return;
    text.remove_prefix(3);
    const std::size_t equals = text.find('=');
    const auto name = textOfHex(text.substr(0, equals));
    if (!name) return;
    for (std::string_view direct : kDirectColourCapabilities) {
        if (*name == direct) replies.directColourCapability = true;
    }
    if (*name == kColourCountCapability && equals != std::string_view::npos) {
        const auto value = textOfHex(text.substr(equals + 1));
        if (value) {
            if (const auto count = decimal(*value)) replies.colourCount = *count;
        }
    }
}

// The numbers of an SGR setting as DECRQSS reports it ("0;48:2::1:2:3"):
// sub-parameters count as parameters, empty ones (the colour space) are
// passed over.
std::vector<int> sgrNumbers(std::string_view setting) {
    std::vector<int> numbers;
    std::size_t start = 0;
    while (start <= setting.size()) {
        std::size_t end = setting.find_first_of(";:", start);
        if (end == std::string_view::npos) end = setting.size();
        if (const auto n = decimal(setting.substr(start, end - start))) numbers.push_back(*n);
        start = end + 1;
    }
    return numbers;
}

bool holdsEchoColour(const std::vector<int>& numbers) {
    for (std::size_t i = 0; i + kEchoColour.size() <= numbers.size(); ++i) {
        bool same = true;
        for (std::size_t k = 0; k < kEchoColour.size(); ++k) same = same && numbers[i + k] == kEchoColour[k];
        if (same) return true;
    }
    return false;
}

// DECRQSS: Ps $ r Pt, with Ps 1 or 0 (terminals differ on which one means
// valid); Pt "2 q" gives the cursor shape "2", Pt "...m" the SGR in force.
void takeSetting(ProbeReplies& replies, std::string_view text) {
    if (!text.starts_with("1$r") && !text.starts_with("0$r")) return;
    text.remove_prefix(3);
    if (text.size() >= 3 && text.substr(text.size() - 2) == " q") {
        const std::string_view digits = text.substr(0, text.size() - 2);
        if (decimal(digits)) replies.cursorShape = std::string(digits);
    } else if (!text.empty() && text.back() == 'm') {
        if (holdsEchoColour(sgrNumbers(text.substr(0, text.size() - 1)))) replies.directColourEcho = true;
    }
}

// Kitty graphics: G keys ; message, with our id among the keys.
void takeKittyAnswer(ProbeReplies& replies, std::string_view text) {
    if (!text.starts_with("G")) return;
    text.remove_prefix(1);
    const std::size_t semicolon = text.find(';');
    if (semicolon == std::string_view::npos) return;
    const std::string_view keys = text.substr(0, semicolon);
    const std::string ours = "i=" + std::to_string(kTitleImageId);
    bool mine = false;
    std::size_t start = 0;
    while (start <= keys.size()) {
        std::size_t comma = keys.find(',', start);
        if (comma == std::string_view::npos) comma = keys.size();
        mine = mine || keys.substr(start, comma - start) == ours;
        start = comma + 1;
    }
    if (mine && text.substr(semicolon + 1) == "OK") replies.kittyGraphics = true;
}

void takeControlSequence(ProbeReplies& replies, const TerminalReply& reply) {
    const std::vector<int>& p = reply.parameters;
    if (reply.marker == '?' && reply.intermediates.empty() && reply.final == 'c') {
        ++replies.deviceAttributesReplies;
        replies.deviceAttributes = p;
    } else if (reply.marker == '?' && reply.intermediates == "$" && reply.final == 'y' && p.size() == 2) {
        if (p[0] == 2026) replies.synchronizedOutput = p[1];
    } else if (reply.marker == '?' && reply.intermediates.empty() && reply.final == 'S' && p.size() == 4) {
        // XTSMGRAPHICS: item 2 (sixel geometry), status 0 (success), width, height.
        if (p[0] == 2 && p[1] == 0 && p[2] > 0 && p[3] > 0) {
            replies.sixelMaxWidth = p[2];
            replies.sixelMaxHeight = p[3];
        }
    } else if (reply.marker == 0 && reply.intermediates.empty() && reply.final == 't' && p.size() == 3) {
        if (p[0] == 6) {
            replies.cellPixelHeight = p[1];
            replies.cellPixelWidth = p[2];
        } else if (p[0] == 4) {
            replies.windowPixelHeight = p[1];
            replies.windowPixelWidth = p[2];
        }
    }
}

bool underTmux(const ProbeReplies& replies, const ProbeEnvironment& environment) {
    return environment.tmux || environment.term.starts_with("tmux") || replies.terminalVersion.starts_with("tmux");
}

// GNU screen reads our output itself, and passes device control strings on
// to the terminal around it, whose answers then speak for that terminal.
bool underScreen(const ProbeEnvironment& environment) {
    return !environment.tmux && (environment.screen || environment.term.starts_with("screen"));
}

bool namesCube256(std::string_view term) {
    return term.find("256color") != std::string_view::npos || term.find("256colour") != std::string_view::npos;
}

// The queries sent only to a terminal whose first answers showed it understands them.
std::string secondRound(const ProbeReplies& replies, const ProbeEnvironment& environment) {
    std::string queries;
    if (drawsSixel(replies, environment)) queries += "\x1b[?2;1;0S";
    if (speaksKittyGraphics(replies, environment)) {
        queries += "\x1b_Gi=" + std::to_string(kTitleImageId) + ",s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
    }
    if (!queries.empty()) queries += kDeviceAttributesQuery;
    return queries;
}

}  // namespace

std::string beginProbe(ProbeState& probe) {
    probe = ProbeState{};
    probe.roundsAsked = 1;
    std::string queries =
        "\x1b[>q"  // XTVERSION
        "\x1b[16t"
        "\x1b[14t"
        "\x1bP$q q\x1b\\"
        "\x1b[?2026$p";
    for (std::string_view name : kDirectColourCapabilities) queries += capabilityQuery(name);
    queries += capabilityQuery(kColourCountCapability);
    queries += "\x1b[0;48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m";
    queries += kDeviceAttributesQuery;
    return queries;
}

std::string takeProbeReply(ProbeState& probe, const TerminalReply& reply, const ProbeEnvironment& environment) {
    if (probe.finished) return {};
    ProbeReplies& replies = probe.replies;
    const int roundsAnswered = replies.deviceAttributesReplies;
    switch (reply.introducer) {
    case '[': takeControlSequence(replies, reply); break;
    case 'P':
        if (reply.text.starts_with(">|")) {
            replies.terminalVersion = reply.text.substr(2);
        } else if (reply.text.find("+r") == 1) {
            takeCapability(replies, reply.text);
        } else {
            takeSetting(replies, reply.text);
        }
        break;
    case '_': takeKittyAnswer(replies, reply.text); break;
    default: break;
    }
    if (replies.deviceAttributesReplies == roundsAnswered) return {};
    std::string queries;
    if (probe.roundsAsked == 1) queries = secondRound(replies, environment);
    if (queries.empty()) {
        probe.finished = true;
    } else {
        probe.roundsAsked = 2;
    }
    return queries;
}

bool hasSixel(const ProbeReplies& replies) {
    // The first parameter is the device class (62, 63, 64, 65 ...); the
    // features follow it.
    for (std::size_t i = 1; i < replies.deviceAttributes.size(); ++i) {
        if (replies.deviceAttributes[i] == 4) return true;
    }
    return false;
}

// tmux 3.4 and later, when built with sixel, claim it in DA1 whatever the
// terminals of its clients can show: a client without sixel then sees
// "SIXEL IMAGE (60x20)" and a field of '+' where the title should be. Inside
// a multiplexer the title is drawn as text.
bool drawsSixel(const ProbeReplies& replies, const ProbeEnvironment& environment) {
    return hasSixel(replies) && !underTmux(replies, environment) && !underScreen(environment);
}

bool speaksKittyGraphics(const ProbeReplies& replies, const ProbeEnvironment& environment) {
    if (underTmux(replies, environment) || underScreen(environment)) return false;
    for (std::string_view name : kKittyGraphicsTerminals) {
        if (replies.terminalVersion.starts_with(name)) return true;
    }
    return false;
}

bool isLinuxConsole(const ProbeEnvironment& environment) { return environment.term.starts_with("linux"); }

ColourMode detectColourMode(const ProbeReplies& replies, const ProbeEnvironment& environment) {
    if (isLinuxConsole(environment)) return ColourMode::Sgr16;
    if (!underScreen(environment)) {
        if (environment.colorTerm == "truecolor" || environment.colorTerm == "24bit") return ColourMode::Direct24;
        if (replies.directColourCapability || replies.directColourEcho || replies.colourCount >= (1 << 24)) {
            return ColourMode::Direct24;
        }
        // A tmux pane takes 256 colours whatever its TERM says ("screen" in
        // many set-ups) and maps them for the terminal around it.
        if (replies.colourCount >= 256 || environment.tmux) return ColourMode::Cube256;
    }
    if (namesCube256(environment.term)) return ColourMode::Cube256;
    return ColourMode::Sgr16;
}

void fillProbedTraits(TerminalTraits& traits, const ProbeReplies& replies, const ProbeEnvironment& environment) {
    traits.linuxConsole = isLinuxConsole(environment);
    // GNU screen erases in the default colours unless its bce option is on.
    traits.backgroundErase = !underScreen(environment);
    traits.sixel = drawsSixel(replies, environment);
    traits.kitty = replies.kittyGraphics && speaksKittyGraphics(replies, environment);
    // kitty itself edits the frames of a shown image; the other terminals
    // that take its graphics may not, and get each picture whole.
    traits.kittyFrames = traits.kitty && replies.terminalVersion.starts_with("kitty");
    // A terminal with both shows the kitty picture, for which no limit is
    // reported: the sixel limit counts only where sixel is the way.
    traits.maxGraphicWidth = traits.sixel && !traits.kitty ? replies.sixelMaxWidth : 0;
    traits.maxGraphicHeight = traits.sixel && !traits.kitty ? replies.sixelMaxHeight : 0;
    // DECRPM states 1 (set), 2 (reset) and 3 (always set) claim the mode;
    // 0 (unknown) and 4 (always reset) do not.
    traits.synchronizedOutput = replies.synchronizedOutput >= 1 && replies.synchronizedOutput <= 3;
    traits.colours = detectColourMode(replies, environment);
    traits.defaultCursorShape = environment.term.starts_with("rxvt") ? 2 : 0;
}

PixelSize cellPixelSize(const ProbeReplies& replies, const WindowSize& window) {
    if (window.columns > 0 && window.rows > 0) {
        PixelSize kernel{window.pixelWidth / window.columns, window.pixelHeight / window.rows};
        if (kernel.width > 0 && kernel.height > 0) return kernel;
    }
    if (replies.cellPixelWidth > 0 && replies.cellPixelHeight > 0) {
        return {replies.cellPixelWidth, replies.cellPixelHeight};
    }
    if (window.columns > 0 && window.rows > 0) {
        PixelSize area{replies.windowPixelWidth / window.columns, replies.windowPixelHeight / window.rows};
        if (area.width > 0 && area.height > 0) return area;
    }
    return {};
}

PixelSize windowPixelSize(const ProbeReplies& replies, const WindowSize& window) {
    if (window.pixelWidth > 0 && window.pixelHeight > 0) return {window.pixelWidth, window.pixelHeight};
    if (replies.windowPixelWidth > 0 && replies.windowPixelHeight > 0) {
        return {replies.windowPixelWidth, replies.windowPixelHeight};
    }
    return {};
}
