// The whole program on the scripted console with arbitrary keys
// (fuzz_check.h), one key per wait, with the invariants of every stop and of
// the result pages (support/run_invariants.h). The run ends only with F on a
// result page (status 0), a break key on the form (130) or the end of the
// keys.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/program_flow.h"
#include "console/console.h"
#include "fuzz_check.h"
#include "screens/run_state.h"
#include "support/run_invariants.h"
#include "support/scripted_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<Key> keys = keysFromBytes(data, size);
    ScriptedPlatform platform(oneKeyPerWait(keys));
    Console console(platform);
    RunState state(console);

    std::size_t waits = 0;
    bool onResultPages = false;
    platform.onWait = [&](const Display& d) {
        ++waits;
        checkEveryStop(d, fuzzCheck);
        if (showsResultPage(d)) {
            onResultPages = true;
            checkResultPage(d, state, fuzzCheck);
        } else {
            fuzzCheck(!onResultPages, "no way back from the result pages");
        }
    };

    const ScriptedRun run = runScripted([&] { return runProgram(state); });

    fuzzCheck(waits >= 1 && waits <= keys.size() + 1, "one wait for each key");
    if (run.status == 0 && !run.scriptExhausted) {
        fuzzCheck(onResultPages && platform.closed, "the run ends on a result page, console closed");
        const Key last = keys[waits - 1];
        fuzzCheck(last.code == 'f' || last.code == 'F', "only F ends the run");
    } else if (run.status == 130 && !run.scriptExhausted) {
        fuzzCheck(!onResultPages, "the break keys end the run only on the form");
    } else {
        fuzzCheck(run.scriptExhausted && waits == keys.size() + 1, "otherwise the run ends with the keys");
    }
    return 0;
}
