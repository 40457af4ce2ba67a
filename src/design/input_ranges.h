#pragma once
// The accepted range of each design input, both bounds included. The bounds
// are singles, and an answer is tested as the single it is stored as, so
// 0.960000001 (whose single is the bound's) is accepted for Ks and
// 0.96000001 (the next single up) is not.

struct InputRange {
    float low;
    float high;
};

inline constexpr InputRange kClassChoiceRange{1.0f, 4.0f};
inline constexpr InputRange kLossChoiceRange{1.0f, 3.0f};
inline constexpr InputRange kStackingRange{0.9f, 0.96f};
inline constexpr InputRange kInductionRange{0.9f, 1.3f};
inline constexpr InputRange kDensityCorrectionRange{0.9f, 1.3f};
inline constexpr InputRange kColumnRange{1.0f, 7.0f};
