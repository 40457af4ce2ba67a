#include "scripted_run.h"

#include "app/program_flow.h"
#include "console/console.h"
#include "screens/run_state.h"

BenchRun recordBenchRun() {
    RecordingPlatform platform(keySteps({"x", "x", "3\r2\r0.93\r1.1\r1\r1\rs\r", "a", "i", "f"}));
    Console console(platform);
    RunState state(console);
    BenchRun run;
    try {
        run.status = runProgram(state);
        run.ended = true;
    } catch (const RecordingEnded& ended) {
        run.status = ended.status;
    }
    // The display the program leaves behind.
    platform.frames.push_back(RecordedFrame{console.display, "end"});
    run.frames = std::move(platform.frames);
    run.firstPresented = platform.firstPresented;
    run.bells = platform.bells;
    return run;
}

int frameCausedBy(const BenchRun& run, const std::string& cause, int from) {
    for (int i = from; i < static_cast<int>(run.frames.size()); ++i) {
        if (run.frames[static_cast<std::size_t>(i)].cause == cause) return i;
    }
    return -1;
}
