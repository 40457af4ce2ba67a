#pragma once
// The design tables written for people (text) and for programs (CSV, JSON):
// for each combination of the design choices, their columns in the order
// given, each with its six bobbins. Every figure is the RatingRow that
// computeRatingRow gives, as the result page shows it (text) or as the held
// single written in its shortest form (CSV, JSON). Writing stops early once
// the stream has failed.

#include <ostream>

#include "commands/design_options.h"
#include "design/design_tables.h"

// The header line of the CSV, without its line end.
inline constexpr const char* kCsvHeader =
    "class,ws,ks,b,correction,column_mm,stack_mm,kr,power_va,current_density_a_mm2,voltage_drop_pct,volts_per_turn";

void writeTextTables(std::ostream& out, const DesignTables& tables, const DesignChoices& choices);
void writeCsvTables(std::ostream& out, const DesignTables& tables, const DesignChoices& choices);
void writeJsonTables(std::ostream& out, const DesignTables& tables, const DesignChoices& choices);
