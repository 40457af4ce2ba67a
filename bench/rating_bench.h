#pragma once
// One computeRatingRow after another over the 42 bobbins of the default
// settings: the micro-benchmark of the rating, and the yardstick that the
// table command's cost per row is measured against. Each benchmark program
// registers it with BENCHMARK(BM_computeRatingRow).

#include <benchmark/benchmark.h>

#include "design/rating.h"

inline DesignInputs defaultDesignInputs() {
    DesignInputs inputs;
    inputs.classChoice = 3;
    inputs.insulationClass = insulationClassFor(3);
    inputs.lossChoice = 2;
    inputs.ws = lossFigureFor(2);
    inputs.Ks = 0.93f;
    inputs.B = 1.1f;
    inputs.densityCorrection = 1.0f;
    inputs.column = 1;
    return inputs;
}

inline void BM_computeRatingRow(benchmark::State& state) {
    DesignTables tables;
    loadDesignTables(tables);
    const DesignInputs inputs = defaultDesignInputs();
    int column = 1;
    int bobbin = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(computeRatingRow(inputs, tables, column, bobbin));
        if (++bobbin > kBobbinCount) {
            bobbin = 1;
            column = column % kColumnCount + 1;
        }
    }
}
