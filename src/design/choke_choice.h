#pragma once
// The choice of the bobbin for a choke: of the 42 standard bobbins, the one
// of least iron that carries it, the next ones that also do, and what the
// engineer must be warned of.

#include <vector>

#include "design/winding_design.h"

inline constexpr int kStandardBobbinCount = kColumnCount * kBobbinCount;
inline constexpr int kAlternativeCount = 3;

// Total gaps below this are of the order of the laminations' own joints, mm.
inline constexpr double kSmallestReliableGap = 0.1;

enum class ChokeOutcome {
    Designed,          // a bobbin carries the choke (or the imposed one can be wound)
    NoBobbinCarries,   // none of the 42 carries it
    GapDoesNotSettle,  // the imposed bobbin has no air gap that gives L
};

enum class ChokeWarning {
    SmallGap,    // total gap below kSmallestReliableGap
    PowerShort,  // imposed bobbin: P < Q
    FillOver,    // imposed bobbin: fill > Kr
};

struct ChokeChoice {
    double reactivePower = 0;  // Q, VA
    double largestPower = 0;   // the largest P of the 42 at these settings, VA
    ChokeOutcome outcome = ChokeOutcome::NoBobbinCarries;
    BobbinDesign chosen;                     // the chosen or imposed bobbin, when there is one
    std::vector<BobbinDesign> alternatives;  // up to kAlternativeCount, by iron volume
    std::vector<ChokeWarning> warnings;
};

// W²·S, the measure of iron by which bobbins are compared, mm³.
double ironVolume(const BobbinDesign& design);

// Whether a comes before b in the order of choice: less iron, ties to the
// narrower column.
bool comesBefore(const BobbinDesign& a, const BobbinDesign& b);

// Every bobbin in the order of choice.
std::vector<BobbinDesign> designsInOrder(const ChokeInputs& inputs, const DesignTables& tables);

// The chosen (or imposed) bobbin, its alternatives and its warnings.
ChokeChoice chooseBobbin(const ChokeInputs& inputs, const DesignTables& tables);
