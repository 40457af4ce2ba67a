#include "commands/command_options.h"

#include <getopt.h>

#include <algorithm>

#include "commands/shell_quote.h"
#include "common/ascii_text.h"

namespace {

constexpr int kFirstOptionCode = 256;  // above every short option character
constexpr int kOperandCode = 1;        // what getopt_long answers for an operand with "-" in front of optstring

constexpr CommandOption kHelpOption = {"help", false, ""};

std::string optionList(std::span<const CommandOption> options) {
    std::string list;
    for (const CommandOption& option : options) list += (list.empty() ? "--" : ", --") + std::string(option.name);
    return list;
}

// The long option names the word (without "--" and any "=value") abbreviates.
std::vector<std::string_view> namesStartingWith(std::span<const CommandOption> options, std::string_view word) {
    std::vector<std::string_view> names;
    for (const CommandOption& option : options) {
        if (option.name.starts_with(word)) names.push_back(option.name);
    }
    return names;
}

std::string unknownOption(std::span<const CommandOption> options, std::string_view argument) {
    if (argument.starts_with("--")) {
        std::string_view word = argument.substr(2);
        word = word.substr(0, word.find('='));
        const std::vector<std::string_view> names = namesStartingWith(options, word);
        if (!word.empty() && names.size() > 1) {
            std::string refusal = shellQuoted(argument) + ": ambiguous, could be ";
            for (std::size_t i = 0; i < names.size(); ++i) {
                refusal += (i == 0 ? "--" : ", --") + std::string(names[i]);
            }
            return refusal;
        }
    }
    return shellQuoted(argument) + ": unknown option; the options are " + optionList(options);
}

std::string unexpectedArgument(std::string_view argument) { return shellQuoted(argument) + ": unexpected argument"; }

}  // namespace

std::string noValueRefusal(const CommandOption& option) {
    return "--" + std::string(option.name) + ": no value" +
           (option.accepted.empty() ? std::string() : ", expected " + std::string(option.accepted));
}

std::vector<std::string_view> commaSeparatedItems(std::string_view value) {
    std::vector<std::string_view> items;
    for (;;) {
        const std::size_t comma = value.find(',');
        items.push_back(trimBlanks(value.substr(0, comma)));
        if (comma == std::string_view::npos) return items;
        value.remove_prefix(comma + 1);
    }
}

std::string decimalCommaRefusal(const CommandOption& option, std::string_view value,
                                const std::function<bool(std::string_view)>& accepts) {
    const std::vector<std::string_view> items = commaSeparatedItems(value);
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
        const std::string_view before = items[i];
        const std::string_view after = items[i + 1];
        if (before.empty() || after.empty() || !isDigit(before.back()) || !isDigit(after.front())) continue;
        // The join holds no comma: judging it cannot come back here with another.
        const std::string meant = std::string(before) + "." + std::string(after);
        if (accepts(meant)) {
            return "--" + std::string(option.name) + " " + shellQuoted(value) + ": write " + shellQuoted(meant) +
                   " with a decimal point";
        }
    }
    return {};
}

OptionReading readOptions(std::span<const CommandOption> options, std::span<const std::string> arguments) {
    // getopt_long reorders and reads a writable argv: give it copies, behind
    // a program name of its own.
    std::vector<std::string> words;
    words.reserve(arguments.size() + 1);
    words.emplace_back("reattanze");
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    std::vector<std::string> names;  // NUL-terminated copies
    for (const CommandOption& option : options) names.emplace_back(option.name);
    std::vector<option> table;
    for (std::size_t i = 0; i < options.size(); ++i) {
        table.push_back({names[i].c_str(), options[i].takesValue ? required_argument : no_argument, nullptr,
                         kFirstOptionCode + static_cast<int>(i)});
    }
    table.push_back({nullptr, 0, nullptr, 0});

    OptionReading reading;
    const int argc = static_cast<int>(words.size());
    opterr = 0;  // the messages are ours
    optind = 0;  // start afresh: a whole new scan of a new argv
    // "-": operands come back in their place; ":": a missing value is told apart.
    for (;;) {
        // The argument this call starts at (getopt_long makes optind 0 its 1):
        // there are no short options, so a call that meets one reads no further.
        const int first = std::max(optind, 1);
        const int code = getopt_long(argc, argv.data(), "-:", table.data(), nullptr);
        if (code == -1) break;
        // The argument just read; getopt_long has stepped past it (and past a separate value).
        const std::string_view argument = optind >= 1 && optind <= argc ? argv[optind - 1] : "";
        if (code == kOperandCode) {
            reading.refusal = unexpectedArgument(optarg);
            return reading;
        }
        if (code == ':') {
            reading.refusal = noValueRefusal(options[static_cast<std::size_t>(optopt - kFirstOptionCode)]);
            return reading;
        }
        if (code == '?') {
            if (optopt >= kFirstOptionCode) {
                const CommandOption& option = options[static_cast<std::size_t>(optopt - kFirstOptionCode)];
                reading.refusal = "--" + std::string(option.name) + ": takes no value";
            } else if (optopt != 0) {
                // Named as given, "-ab" or "-é", not by the one byte getopt_long looked at.
                reading.refusal = unknownOption(options, argv[static_cast<std::size_t>(first)]);
            } else {
                reading.refusal = unknownOption(options, argument);
            }
            return reading;
        }
        const CommandOption& option = options[static_cast<std::size_t>(code - kFirstOptionCode)];
        reading.options.push_back({option.name, optarg != nullptr ? optarg : ""});
    }
    // What follows "--" is operands only.
    if (optind < argc) reading.refusal = unexpectedArgument(words[static_cast<std::size_t>(optind)]);
    return reading;
}

CommandArguments readCommandArguments(std::span<const CommandOption> options, std::span<const std::string> arguments) {
    std::vector<CommandOption> withHelp(options.begin(), options.end());
    withHelp.push_back(kHelpOption);
    OptionReading reading = readOptions(withHelp, arguments);

    // Every option read came before the reading's own problem, so the first
    // --help or repeat among them is the first thing to answer.
    CommandArguments result;
    for (auto at = reading.options.begin(); at != reading.options.end(); ++at) {
        if (at->name == kHelpOption.name) {
            result.help = true;
            return result;
        }
        if (std::ranges::find(reading.options.begin(), at, at->name, &GivenOption::name) != at) {
            const bool takesValue = std::ranges::find(options, at->name, &CommandOption::name)->takesValue;
            result.refusal = "--" + std::string(at->name) + (takesValue ? " " + shellQuoted(at->value) : "") +
                             ": given more than once";
            return result;
        }
    }
    result.options = std::move(reading.options);
    result.refusal = std::move(reading.refusal);
    return result;
}

std::string refusalLine(std::string_view command, std::string_view refusal) {
    return "reattanze " + std::string(command) + ": " + std::string(refusal) + "\n";
}
