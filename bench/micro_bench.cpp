// Micro-benchmarks: the rating of one bobbin, the decimal digits of the
// page's figures, and the renderer on a result page (a full redraw, and the
// change from one column to the next).

#include <benchmark/benchmark.h>

#include <vector>

#include "common/number_format.h"
#include "rating_bench.h"
#include "scripted_run.h"
#include "terminal/page_cells.h"
#include "terminal/renderer.h"

namespace {

// The result pages of columns 1 and 2 as the program draws them.
struct ResultPages {
    Display first;
    Display second;
    bool ok = false;
};

const ResultPages& resultPages() {
    static const ResultPages pages = [] {
        ResultPages p;
        BenchRun run = recordBenchRun();
        int forward = frameCausedBy(run, "a");
        if (!run.ended || forward < 1) return p;
        p.first = run.frames[static_cast<std::size_t>(forward - 1)].display;
        p.second = run.frames[static_cast<std::size_t>(forward)].display;
        p.ok = true;
        return p;
    }();
    return pages;
}

BENCHMARK(BM_computeRatingRow);

// The exact decimal form of one figure of the pages, in turn: the form's
// settings, and the Kr and the four ratings of each of the 42 bobbins.
void BM_decimalDigits(benchmark::State& state) {
    DesignTables tables;
    loadDesignTables(tables);
    const DesignInputs inputs = defaultDesignInputs();
    std::vector<float> figures = {inputs.ws, inputs.Ks, inputs.B, inputs.densityCorrection};
    for (int column = 1; column <= kColumnCount; ++column) {
        for (int bobbin = 1; bobbin <= kBobbinCount; ++bobbin) {
            const RatingRow rating = computeRatingRow(inputs, tables, column, bobbin);
            figures.insert(figures.end(), {tables.Kr[column], rating.power, rating.currentDensity, rating.voltageDrop,
                                           rating.voltsPerTurn});
        }
    }
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(decimalDigits(figures[next]));
        if (++next == figures.size()) next = 0;
    }
}
BENCHMARK(BM_decimalDigits);

void BM_renderFrameFullPage(benchmark::State& state) {
    const ResultPages& pages = resultPages();
    if (!pages.ok) {
        state.SkipWithError("the scripted run gave no result page");
        return;
    }
    Renderer renderer;
    TerminalTraits traits;
    std::size_t bytes = 0;
    for (auto _ : state) {
        forceFullRedraw(renderer);
        std::string frame = renderFrame(renderer, pages.first, traits, kPageColumns, kPageRows);
        bytes = frame.size();
        benchmark::DoNotOptimize(frame);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_renderFrameFullPage);

void BM_renderFrameColumnChange(benchmark::State& state) {
    const ResultPages& pages = resultPages();
    if (!pages.ok) {
        state.SkipWithError("the scripted run gave no result page");
        return;
    }
    Renderer renderer;
    TerminalTraits traits;
    renderFrame(renderer, pages.first, traits, kPageColumns, kPageRows);
    bool second = true;
    for (auto _ : state) {
        std::string frame = renderFrame(renderer, second ? pages.second : pages.first, traits, kPageColumns, kPageRows);
        benchmark::DoNotOptimize(frame);
        second = !second;
    }
}
BENCHMARK(BM_renderFrameColumnChange);

void BM_pageCells(benchmark::State& state) {
    const ResultPages& pages = resultPages();
    PageGrid grid;
    for (auto _ : state) {
        pageCells(pages.first, grid);
        benchmark::DoNotOptimize(grid);
    }
}
BENCHMARK(BM_pageCells);

}  // namespace

BENCHMARK_MAIN();
