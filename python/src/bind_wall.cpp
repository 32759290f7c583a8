// compare_walls: the free-form wall against the best ellipse, run without the GIL; the walls'
// profiles for the workshop.

#include "bindings.h"
#include "convert.h"
#include "interrupt.h"

#include "analysis/classic_scene.h"
#include "scene/scene_file.h"
#include "study/wall_comparison.h"
#include "study/wall_profile.h"

#include <pybind11/stl.h>

#include <string>

namespace py = pybind11;

namespace {

py::list PlacesList(const std::vector<Point2>& places) {
    py::list list;
    for (const Point2& p : places) {
        list.append(py::make_tuple(p.x, p.y));
    }
    return list;
}

// The settings from the dict the Python layer checked (every key present).
WallComparisonSettings SettingsFrom(const py::dict& d) {
    WallComparisonSettings s;
    const auto goal = WallGoalNamed(d["goal"].cast<std::string>());
    if (!goal) {
        throw py::value_error("unknown goal");
    }
    s.goal = *goal;
    s.gap = d["gap"].cast<double>();
    const py::object box = d["box"];
    if (py::isinstance<py::str>(box)) {
        s.boxFromWall = false; // "none"
    } else if (!box.is_none()) {
        s.box = box.cast<std::pair<double, double>>();
    }
    s.terms = d["terms"].cast<int>();
    s.asymmetric = d["asymmetric"].cast<bool>();
    s.facets = d["facets"].cast<int>();
    s.span = d["span"].cast<double>();
    s.moveBodies = d["move_bodies"].cast<bool>();
    s.method = d["method"].cast<std::string>() == "multistart" ? BoxMethodKind::Multistart
                                                               : BoxMethodKind::GlobalThenLocal;
    s.starts = d["starts"].cast<int>();
    s.evaluations = d["evals"].cast<int>();
    s.rays = d["rays"].cast<long long>();
    s.finalRays = d["final_rays"].cast<long long>();
    s.finalists = d["finalists"].cast<int>();
    s.seed = d["seed"].cast<std::uint64_t>();
    s.threads = d["threads"].cast<int>();
    if (!d["seconds"].is_none()) {
        s.seconds = d["seconds"].cast<double>();
    }
    return s;
}

py::dict CompareWallsFor(const py::object& text, const py::dict& settings) {
    WallComparisonSettings s = SettingsFrom(settings);
    py::dict out;
    out["problems"] = py::list();
    if (text.is_none()) {
        s.scene = StartingScene();
    } else {
        const SceneReading reading = ParseScene(text.cast<std::string>());
        if (!reading.scene) {
            out["problems"] = ProblemList(reading.problems);
            return out;
        }
        s.scene = *reading.scene;
    }
    InterruptWatch interrupt;
    s.stop = [&] {
        interrupt.Check();
        return interrupt.CancelFlag()->load();
    };
    WallComparison c;
    Problems refused;
    {
        py::gil_scoped_release release;
        try {
            c = CompareWalls(s);
        } catch (const ProblemError& e) {
            refused = {e.problems().front()};
        }
    }
    interrupt.RaiseIfInterrupted();
    if (!refused.empty()) {
        out["problems"] = ProblemList(refused);
        return out;
    }
    const EllipseDesign& e = c.ellipses.finalists.front();
    const WallDesign& w = c.walls.finalists.front();
    py::dict ellipse;
    ellipse["a"] = e.a;
    ellipse["b"] = e.b;
    ellipse["places"] = PlacesList(e.places);
    ellipse["figure"] = EstimateTuple(e.figure);
    ellipse["rod"] = EstimateTuple(e.rod);
    ellipse["designs"] = c.ellipses.evaluated.size();
    ellipse["broken"] = CountBroken(c.ellipses.evaluated);
    ellipse["seconds"] = c.ellipses.seconds;
    ellipse["scene"] = SceneJson(c.ellipseScene);
    ellipse["history"] = py::cast(DesignFigures(c.ellipses.evaluated));
    py::dict free;
    free["centre"] = py::make_tuple(w.curve.centre.x, w.curve.centre.y);
    free["cosines"] = w.curve.cosines;
    free["sines"] = w.curve.sines;
    free["places"] = PlacesList(w.places);
    free["figure"] = EstimateTuple(w.figure);
    free["rod"] = EstimateTuple(w.rod);
    free["designs"] = c.walls.evaluated.size();
    free["broken"] = CountBroken(c.walls.evaluated);
    free["seconds"] = c.walls.seconds;
    free["scene"] = SceneJson(c.wallScene);
    free["history"] = py::cast(DesignFigures(c.walls.evaluated));
    out["ellipse"] = ellipse;
    out["free_form"] = free;
    out["gain"] = EstimateTuple(c.gain);
    py::dict rules;
    rules["gap"] = c.rules.gap;
    rules["box"] = c.rules.halfWidth
                       ? py::object(py::make_tuple(*c.rules.halfWidth, *c.rules.halfHeight))
                       : py::none();
    out["rules"] = rules;
    out["method"] = BoxMethod(s.method);
    out["fresh_seed"] = c.ellipses.freshSeed;
    out["complete"] = !c.stopped;
    return out;
}

// The polygon wall of the scene of `text`, and its unit.
std::pair<std::vector<Point2>, LengthUnit> WallOf(const std::string& text) {
    const SceneReading reading = ParseScene(text);
    if (!reading.scene || reading.scene->wall.shape != WallShape::Polygon) {
        throw py::value_error("the scene's wall is not a polygon");
    }
    return {reading.scene->wall.points, reading.scene->unit};
}

} // namespace

void BindWall(py::module_& m) {
    m.def("compare_walls", &CompareWallsFor, py::arg("text"), py::arg("settings"),
          "The free-form wall against the best ellipse for the scene of `text` (None: the "
          "window's starting cavity): both designs, their fresh figures, the gain and each "
          "search's figures in order; or {'problems': [...]}.");
    m.def(
        "wall_profile",
        [](const std::string& text) {
            const auto [points, unit] = WallOf(text);
            py::dict out;
            out["csv"] = ProfileCsv(points, unit);
            out["svg"] = ProfileSvg(points, unit);
            return out;
        },
        py::arg("text"), "The polygon wall of the scene of `text` as CSV and SVG texts.");
    m.def(
        "write_profile_dxf",
        [](const std::string& text, const std::string& path) {
            const auto [points, unit] = WallOf(text);
            return WriteProfileDxf(points, unit, path);
        },
        py::arg("text"), py::arg("path"),
        "Writes the polygon wall of the scene of `text` as a DXF drawing; False when it cannot.");
}
