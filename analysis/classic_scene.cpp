#include "analysis/classic_scene.h"

#include "cavity/setup_run.h"

Scene ClassicScene(const CavityState& s, bool oval, const AnalysisOptions& options) {
    Scene scene;
    scene.unit = options.unit;
    scene.height = s.CavityHeight;
    scene.capsReflectance = s.EndRefl;
    scene.wall.shape = oval ? WallShape::Oval : WallShape::Ellipse;
    scene.wall.a = s.SemiMajor;
    scene.wall.b = s.SemiMinor;
    scene.wall.reflectance = s.WallRefl;
    const double rodX = s.TargetShift - s.FocalHalf;
    if (s.CutoffOn) {
        scene.apertureX = rodX;
    }
    LampSpec lamp;
    lamp.x = s.FocalHalf + s.SourceShift;
    lamp.radius = s.SourceRadius;
    lamp.emission = options.emission;
    lamp.electricalPower = options.lampPowerW;
    lamp.radiativeEfficiency = options.radiativeEfficiency;
    scene.lamps.push_back(lamp);
    RodSpec rod;
    rod.x = rodX;
    rod.radius = s.TargetRadius;
    rod.model = options.rod;
    rod.index = options.rodIndex;
    rod.absorption = options.rodAbsorption;
    if (options.heatFraction) {
        RodThermalSpec thermal;
        thermal.material = options.material;
        thermal.heatFraction = options.heatFraction;
        rod.thermal = thermal;
    }
    scene.rods.push_back(rod);
    return scene;
}

Scene StartingScene() {
    CavityState state;
    RunSetup(SetupTexts{}, '.', state, nullptr);
    return ClassicScene(state, false, AnalysisOptions{});
}
