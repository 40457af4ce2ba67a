#pragma once
// The whole program run in-process on the recording platform with the fixed
// key script of the benchmarks: a key on the title and on the presentation
// page, the worked example typed into the form and confirmed, A, I and F on
// the result pages.

#include <string>
#include <vector>

#include "recording_platform.h"

struct BenchRun {
    std::vector<RecordedFrame> frames;  // the display at each wait, then the last one
    Display firstPresented;             // the first frame the program presents
    int status = -1;
    int bells = 0;
    bool ended = false;  // the program returned by itself
};

BenchRun recordBenchRun();

// The index of the first frame whose cause is this key name, after frame `from`; -1: none.
int frameCausedBy(const BenchRun& run, const std::string& cause, int from = 0);
