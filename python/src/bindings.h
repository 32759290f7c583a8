#pragma once

// The parts of the compiled module _orvane, each added by its own file.

#include <pybind11/pybind11.h>

/// calculate: the window's setup and sweep, with its picture.
void BindCalculation(pybind11::module_& m);
/// analyse: the physical analysis of the cavity the setup accepts.
void BindAnalysis(pybind11::module_& m);
/// The figures every analysis gives (the dielectric's, the uniformity, the rod's map, the
/// run's counts), as a dict; the fractions are the caller's.
pybind11::dict AnalysisFiguresDict(const struct AnalysisResult& result);
/// solve_panel: the side panel's solve.
void BindHelper(pybind11::module_& m);
/// evaluate_points, figure_names, parameter_names: the points of a study.
void BindStudy(pybind11::module_& m);

/// parse_scene, read_scene_file, write_scene_file, analyse_scene: scenes.
void BindScene(pybind11::module_& m);

/// compare_walls, wall_profile, write_profile_dxf: the free-form wall and its profile.
void BindWall(pybind11::module_& m);
