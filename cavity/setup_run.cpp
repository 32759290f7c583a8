#include "cavity/setup_run.h"

#include "cavity/setup.h"
#include "numbers/text_number.h"

#include <cmath>
#include <optional>

Problems SetupRun::Refusals() const {
    Problems problems;
    for (const SetupStep& step : steps) {
        if (step.kind == SetupStep::Kind::Warning) {
            problems.push_back({ProblemKind::Range, step.text});
        } else if (step.kind == SetupStep::Kind::InvalidFloat) {
            problems.push_back({ProblemKind::Input, InvalidFloatMessage(step.text)});
        }
    }
    return problems;
}

std::vector<std::string> SetupRun::Messages() const {
    std::vector<std::string> messages;
    for (const Problem& p : Refusals()) {
        messages.push_back(p.message);
    }
    return messages;
}

namespace {

// Reads the setup's fields one by one; the first text that is not a number ends the setup.
class FieldReader {
  public:
    FieldReader(const SetupTexts& texts, char separator, SetupRun& run)
        : texts_(texts), separator_(separator), run_(run) {}

    std::optional<double> Read(SetupField field) {
        const std::string& text = TextOf(field);
        const std::optional<double> value = TextToFloat(text, separator_);
        if (!value) {
            run_.steps.push_back({SetupStep::Kind::InvalidFloat, text, field});
        }
        return value;
    }

  private:
    const std::string& TextOf(SetupField field) const {
        switch (field) {
        case SetupField::A:
            return texts_.a;
        case SetupField::B:
            return texts_.b;
        case SetupField::D1:
            return texts_.d1;
        case SetupField::D2:
            return texts_.d2;
        case SetupField::R1:
            return texts_.r1;
        case SetupField::R2:
            return texts_.r2;
        case SetupField::Refl:
            return texts_.refl;
        case SetupField::EndRefl:
            return texts_.endRefl;
        case SetupField::H:
            break;
        }
        return texts_.h;
    }

    const SetupTexts& texts_;
    char separator_;
    SetupRun& run_;
};

} // namespace

SetupRun RunSetup(const SetupTexts& texts, char separator, CavityState& s, PlotSurface* surface) {
    using Kind = SetupStep::Kind;
    SetupRun run;
    FieldReader fields(texts, separator, run);
    auto write = [&](Kind kind, double value) {
        run.steps.push_back({kind, FloatToText(value, separator)});
    };
    auto warn = [&](std::string text) { run.steps.push_back({Kind::Warning, std::move(text)}); };

    // zero tallies, the Cutoff switch
    ZeroTallies(s);
    s.CutoffOn = texts.cutoff;
    bool fault = false;

    // axes and shifts
    const auto a = fields.Read(SetupField::A);
    if (!a) {
        return run;
    }
    s.SemiMajor = NormaliseAxis(*a);
    const auto b = fields.Read(SetupField::B);
    if (!b) {
        return run;
    }
    s.SemiMinor = NormaliseAxis(*b);
    const auto d1 = fields.Read(SetupField::D1);
    if (!d1) {
        return run;
    }
    s.SourceShift = *d1;
    const auto d2 = fields.Read(SetupField::D2);
    if (!d2) {
        return run;
    }
    s.TargetShift = *d2;
    OrderAxes(s.SemiMajor, s.SemiMinor);
    s.FocalHalf = FocalHalfOf(s.SemiMajor, s.SemiMinor);
    write(Kind::WriteA, s.SemiMajor);
    write(Kind::WriteB, s.SemiMinor);
    // a c that overflowed is refused below; the label then says it is not known
    if (std::isfinite(s.FocalHalf)) {
        write(Kind::WriteC, s.FocalHalf);
    } else {
        run.steps.push_back({Kind::WriteC, "unknown"});
    }

    // the focus markers and the outline; nothing is drawn for axes that cannot be traced
    const char* geometryRefusal = GeometryRefusal(s.SemiMajor, s.FocalHalf);
    if (geometryRefusal) {
        warn(geometryRefusal);
        fault = true;
    } else if (surface) {
        DrawFocusMarkers(*surface, s.SemiMajor, s.FocalHalf);
        DrawOutline(*surface, s.SemiMajor, s.SemiMinor, texts.oval);
    }

    // radii and reflectivities
    const auto r1 = fields.Read(SetupField::R1);
    if (!r1) {
        return run;
    }
    s.SourceRadius = *r1;
    const auto r2 = fields.Read(SetupField::R2);
    if (!r2) {
        return run;
    }
    s.TargetRadius = *r2;
    const auto clamp = [&](SetupField field, double typed) {
        const double used = ClampReflectivity(typed);
        if (used != typed) {
            run.clamped.push_back({field, typed, used});
        }
        return used;
    };
    const auto refl = fields.Read(SetupField::Refl);
    if (!refl) {
        return run;
    }
    s.WallRefl = clamp(SetupField::Refl, *refl);
    const auto endRefl = fields.Read(SetupField::EndRefl);
    if (!endRefl) {
        return run;
    }
    s.EndRefl = clamp(SetupField::EndRefl, *endRefl);

    // the radius checks, one box for each failure
    for (std::string& failure : RadiusCheckFailures(s)) {
        warn(std::move(failure));
        fault = true;
    }
    write(Kind::WriteR1, s.SourceRadius);
    write(Kind::WriteR2, s.TargetRadius);

    // the source and target circles
    if (!geometryRefusal && surface) {
        DrawCircle(*surface, s.SemiMajor, s.FocalHalf + s.SourceShift, s.SourceRadius);
        DrawCircle(*surface, s.SemiMajor, s.TargetShift - s.FocalHalf, s.TargetRadius);
    }
    run.steps.push_back({Kind::WriteNpnt, "8"});

    // the height, which the end-cap folding needs positive
    const auto h = fields.Read(SetupField::H);
    if (!h) {
        return run;
    }
    s.CavityHeight = *h;
    if (!(s.CavityHeight > 0)) {
        warn(kHeightNotPositive);
        fault = true;
    }
    const double perimeter = CavityPerimeter(s.SemiMajor, s.SemiMinor);
    if (!fault && !std::isfinite(perimeter)) {
        warn(kPerimeterTooLarge);
        fault = true;
    }

    if (fault) {
        warn(kCorrectData);
        return run;
    }
    run.steps.push_back({Kind::EnterRaytrace, {}});
    write(Kind::WritePerimeter, perimeter);
    run.accepted = true;
    return run;
}
