#include "design/design_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

DesignTables loadedTables() {
    DesignTables tables;
    loadDesignTables(tables);
    return tables;
}

TEST(DesignTables, BobbinsAtTheEdgesAndTheIrregularSteps) {
    struct Case {
        const char* name;
        int column;
        int bobbin;
        float width;
        float stackHeight;
    };
    // clang-format off
    const Case cases[] = {
        {"first bobbin of column 1", 1, 1, 25.0f, 25.0f},
        {"last bobbin of column 1", 1, 6, 25.0f, 50.0f},
        {"column 2 steps by 7", 2, 2, 28.0f, 35.0f},
        {"column 3 steps by 3", 3, 2, 32.0f, 35.0f},
        {"column 4 steps by 4", 4, 2, 36.0f, 40.0f},
        {"column 6 last", 6, 6, 45.0f, 90.0f},
        {"last bobbin of column 7", 7, 6, 50.0f, 100.0f},
    };
    // clang-format on
    const DesignTables tables = loadedTables();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tables.columnWidth[c.column], c.width);
        EXPECT_EQ(tables.stackHeight[c.column][c.bobbin], c.stackHeight);
    }
}

// Catches a number slipped into the wrong place of the fill order: every
// column starts with a square bobbin and then rises in multiples of 5 mm.
TEST(DesignTables, EveryColumnStartsSquareAndRisesInFives) {
    const DesignTables tables = loadedTables();
    for (int column = 1; column <= kColumnCount; ++column) {
        SCOPED_TRACE("column " + std::to_string(column));
        if (column > 1) {
            EXPECT_GT(tables.columnWidth[column], tables.columnWidth[column - 1]);
        }
        EXPECT_EQ(tables.stackHeight[column][1], tables.columnWidth[column]);
        for (int bobbin = 2; bobbin <= kBobbinCount; ++bobbin) {
            const float height = tables.stackHeight[column][bobbin];
            EXPECT_GT(height, tables.stackHeight[column][bobbin - 1]) << "bobbin " << bobbin;
            EXPECT_EQ(static_cast<int>(height) % 5, 0) << "bobbin " << bobbin;
        }
    }
}

TEST(DesignTables, KrAndFrequencyAreTheHeldSingles) {
    const DesignTables tables = loadedTables();
    EXPECT_EQ(tables.Kr[1], 0.32f);
    EXPECT_EQ(tables.Kr[4], 0.38f);
    EXPECT_EQ(tables.Kr[5], 0.39f);
    EXPECT_EQ(tables.Kr[6], 0.40f);
    EXPECT_EQ(tables.Kr[7], 0.41f);
    EXPECT_LT(static_cast<double>(tables.Kr[1]), 0.32);
    EXPECT_EQ(tables.frequency, 50.0f);
}

TEST(InsulationClasses, LettersFollowRisingTemperature) {
    EXPECT_EQ(insulationClassFor(1).letter, 'A');
    EXPECT_EQ(insulationClassFor(2).letter, 'E');
    EXPECT_EQ(insulationClassFor(3).letter, 'B');
    EXPECT_EQ(insulationClassFor(4).letter, 'F');
    EXPECT_EQ(insulationClassFor(1).temperatureRise, 60.0f);
    EXPECT_EQ(insulationClassFor(2).temperatureRise, 75.0f);
    EXPECT_EQ(insulationClassFor(3).temperatureRise, 80.0f);
    EXPECT_EQ(insulationClassFor(4).temperatureRise, 100.0f);
}

TEST(InsulationClasses, ConstantsOfTheEdgeClasses) {
    const InsulationClass classA = insulationClassFor(1);
    EXPECT_EQ(classA.windingFactor, 2.44f);
    EXPECT_GT(static_cast<double>(classA.windingFactor), 2.44);
    EXPECT_EQ(classA.dissipationFactor1, 380.0f);
    EXPECT_EQ(classA.dissipationFactor2, 400.0f);

    const InsulationClass classB = insulationClassFor(3);
    EXPECT_EQ(classB.windingFactor, 2.6f);
    EXPECT_EQ(classB.dissipationFactor1, 560.0f);
    EXPECT_EQ(classB.dissipationFactor2, 570.0f);

    // Only in class F is the first dissipation factor the larger one.
    const InsulationClass classF = insulationClassFor(4);
    EXPECT_EQ(classF.windingFactor, 2.75f);
    EXPECT_EQ(classF.dissipationFactor1, 770.0f);
    EXPECT_EQ(classF.dissipationFactor2, 760.0f);
}

TEST(LossFigures, FromLargestToSmallest) {
    EXPECT_EQ(lossFigureFor(1), 2.3f);
    EXPECT_EQ(lossFigureFor(2), 1.7f);
    EXPECT_EQ(lossFigureFor(3), 1.3f);
}

}  // namespace
