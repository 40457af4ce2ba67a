#pragma once
// The non-interactive commands, by the name that follows "reattanze".

#include <array>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "commands/choke_command.h"
#include "commands/table_command.h"

struct NamedCommand {
    std::string_view name;
    std::string_view summary;  // one line of the program's --help
    int (*run)(std::span<const std::string> arguments, std::ostream& out, std::ostream& err);
};

inline constexpr std::array<NamedCommand, 2> kCommands = {{
    {"table", "write the design tables as text, CSV or JSON", runTableCommand},
    {"choke", "design a choke from two of L, I and V: its winding sheet", runChokeCommand},
}};
