#pragma once
// The places of the data-entry form: each field's prompt from column 4, two
// blanks, the line input's "? ", and the answer from column 50; the
// confirmation on row 21. The blanks that erase an earlier answer or
// question before it is asked again are defined here beside what they erase.

#include <cstddef>
#include <string_view>

inline constexpr int kFirstFieldRow = 8;  // field 1; each later field two rows lower
inline constexpr int kFieldRowStep = 2;
inline constexpr int kPromptColumn = 4;
inline constexpr std::size_t kPromptLength = 42;
inline constexpr std::string_view kPromptGap = "  ";      // behind the prompt
inline constexpr std::string_view kLineInputMark = "? ";  // what the line input writes before the answer
inline constexpr int kAnswerColumn =
    kPromptColumn + static_cast<int>(kPromptLength + kPromptGap.size() + kLineInputMark.size());
static_assert(kAnswerColumn == 50);

// Written behind the prompt before a field is asked: the gap, "? " and the
// first five columns of an earlier answer (a longer one keeps its tail).
inline constexpr std::size_t kErasedAnswerColumns = 5;
inline constexpr std::string_view kAnswerEraser = "         ";
static_assert(kAnswerEraser.size() == kPromptGap.size() + kLineInputMark.size() + kErasedAnswerColumns);

// Written from column 4 of row 21 before each confirmation question:
// columns 4 to 36, the question, its "? " and an earlier answer.
inline constexpr int kConfirmationRow = 21;
inline constexpr std::string_view kConfirmationEraser = "                                 ";
static_assert(kConfirmationEraser.size() == 33);
