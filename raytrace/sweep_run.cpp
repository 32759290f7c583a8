#include "raytrace/sweep_run.h"

#include "numbers/text_number.h"
#include "raytrace/sweep.h"

SweepRun RunSweep(const SweepTexts& texts, char separator, CavityState& s, PlotSurface& surface) {
    SweepRun run;
    ZeroTallies(s);
    SweepOptions options;
    options.automatic = texts.automatic;
    options.lambert = texts.lambert;
    options.oval = texts.oval;
    if (!options.automatic) {
        const std::optional<int> point = TextToInt(texts.npnt);
        if (!point) {
            run.invalidInteger = texts.npnt;
            return run;
        }
        options.point = *point;
    }
    LaunchRays(s, surface, options);
    run.labels = FinishSweep(s, separator);
    return run;
}
