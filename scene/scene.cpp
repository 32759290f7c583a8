#include "scene/scene.h"

#include "scene/scene_names.h"

const char* UnitName(LengthUnit unit) {
    return NameOf(unit);
}

const char* EmissionName(Emission emission) {
    return NameOf(emission);
}

const char* RodModelName(RodModel model) {
    return NameOf(model);
}

const char* RodEndsName(RodEnds ends) {
    return NameOf(ends);
}

const char* WallShapeName(WallShape shape) {
    return NameOf(shape);
}

const char* BodyKindName(BodyKind kind) {
    return NameOf(kind);
}

double UnitCm(LengthUnit unit) {
    switch (unit) {
    case LengthUnit::Mm:
        return 0.1;
    case LengthUnit::Cm:
        return 1;
    case LengthUnit::M:
        return 100;
    case LengthUnit::In:
        return 2.54;
    }
    return 1;
}
