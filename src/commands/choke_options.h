#pragma once
// The options of reattanze choke beyond the design options: the three
// quantities of the choke with their units, and the bobbin to design on.

#include <array>
#include <string>
#include <string_view>

#include "commands/command_options.h"
#include "commands/design_options.h"
#include "design/design_tables.h"
#include "design/winding_design.h"

enum class ChokeQuantity { Inductance, Current, Voltage };

// The command-line names of the quantities, in the order of the enum.
inline constexpr std::array<CommandOption, 3> kQuantityOptions = {{
    {"inductance", true, "henries, as 0.01, 10mH, 220uH or 220\xC2\xB5H"},
    {"current", true, "amperes rms, as 5 or 5A"},
    {"voltage", true, "volts rms, as 15 or 15V"},
}};

inline constexpr CommandOption kBobbinOption = {"bobbin", true, "width x stack in mm, as 32x40"};

// The permeabilities --permeability takes, kLowestPermeability to
// kHighestPermeability, as its refusals and its usage line write them.
inline constexpr std::string_view kPermeabilityRangeText = "500-20000";
inline constexpr std::string_view kARelativePermeabilityIn = "a relative permeability in ";
inline constexpr CommandOption kPermeabilityOption = {
    "permeability", true, JoinedText<kARelativePermeabilityIn, kPermeabilityRangeText>::kText};

// Reads a quantity: a decimal number, optionally with an exponent, then
// optionally blanks and a unit (H, mH, uH or µH for the inductance; A for
// the current; V for the voltage), as 0.01, 10mH, 10 mH, 220µH, 5A.
// Gives the value in henries, amperes or volts, the decimal read exactly and
// rounded once. Returns why it was refused ("--current -5: not above zero"),
// or an empty text when the value is finite and above zero.
std::string readQuantityOption(ChokeQuantity quantity, std::string_view value, double& result);

// Reads the iron's relative permeability, a plain decimal (no exponent, no
// unit) from kLowestPermeability to kHighestPermeability. Returns why it was
// refused ("--permeability 100: outside 500-20000"), or an empty text.
std::string readPermeabilityOption(std::string_view value, double& permeability);

// Reads a bobbin as width x stack height in mm, 32x40, 32X40 or 32 x 40,
// which must be one of the 42 standard bobbins. Returns why it was refused,
// or an empty text.
std::string readBobbinOption(std::string_view value, const DesignTables& tables, BobbinRef& bobbin);
