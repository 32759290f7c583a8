#include "study/calculation.h"

#include "cavity/setup.h"
#include "numbers/text_number.h"
#include "raytrace/sweep_run.h"

Calculation Calculate(const CalculationInput& input, PlotSurface* picture) {
    Calculation out;

    // OK: the setup, and the texts it wrote
    const SetupRun setup = RunSetup(input.setup, '.', out.state, picture);
    out.messages = setup.Messages();
    for (const SetupStep& step : setup.steps) {
        switch (step.kind) {
        case SetupStep::Kind::WriteA:
            out.a = step.text;
            break;
        case SetupStep::Kind::WriteB:
            out.b = step.text;
            break;
        case SetupStep::Kind::WriteC:
            out.c = step.text;
            break;
        case SetupStep::Kind::WriteR1:
            out.r1 = step.text;
            break;
        case SetupStep::Kind::WriteR2:
            out.r2 = step.text;
            break;
        case SetupStep::Kind::WritePerimeter:
            out.perimeter = step.text;
            break;
        default:
            break;
        }
    }
    out.accepted = setup.accepted;
    if (!out.accepted) {
        return out;
    }

    // Raytrace: the sweep
    SweepTexts sweep;
    sweep.automatic = input.automatic;
    sweep.lambert = input.lambert;
    sweep.oval = input.setup.oval;
    sweep.npnt = input.npnt.value_or("8");
    PlotSurface none; // 0 x 0: nothing is drawn
    const SweepRun run = RunSweep(sweep, '.', out.state, picture ? *picture : none);
    if (!run.labels) {
        out.messages.push_back(InvalidIntegerMessage(*run.invalidInteger));
        return out;
    }
    out.swept = true;
    out.labels = run.labels;
    const CavityState& s = out.state;
    out.figures =
        CalculationFigures{s.FocalHalf,           CavityPerimeter(s.SemiMajor, s.SemiMinor),
                           s.TotalEmitted,        s.AbsorbedByTarget,
                           s.LostToSource,        s.LostToLimits,
                           s.AbsorbedByReflector, run.labels->meanChord};
    return out;
}
