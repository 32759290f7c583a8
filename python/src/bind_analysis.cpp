// analyse: the window's setup of the cavity's texts and, when it accepts the cavity, the
// physical analysis (Analyse) with the given options.

#include "bindings.h"
#include "convert.h"
#include "interrupt.h"

#include "analysis/analysis.h"
#include "cavity/setup_run.h"
#include "study/study_model.h"

#include <cmath>
#include <stdexcept>

namespace py = pybind11;

namespace {

py::dict UniformityDict(const Uniformity& u) {
    py::dict d;
    d["max_over_mean"] = u.maxOverMean;
    d["min_over_mean"] = u.minOverMean;
    d["cv"] = u.cv;
    d["max_half_width"] = u.maxHalfWidth;
    d["min_half_width"] = u.minHalfWidth;
    d["cv_half_width"] = u.cvHalfWidth;
    d["extremes_grid"] = u.extremesGrid;
    d["extremes_over"] = ExtremesOver(u);
    d["cell_noise"] = u.cellNoise;
    return d;
}

// A figure that may be missing or infinite: None then.
py::object Figure(std::optional<double> value) {
    return value && std::isfinite(*value) ? py::object(py::float_(*value)) : py::none();
}

// The watts, the spectra and each rod's temperature and lens, as arrays (None when absent).
void AddPowerFigures(const AnalysisResult& r, py::dict& out) {
    if (r.power) {
        const PowerFigures& p = *r.power;
        py::dict power;
        power["electrical_w"] = p.electricalW;
        power["emitted_w"] = p.emittedW;
        std::vector<double> rodsW;
        std::vector<double> halfWidths;
        std::vector<double> heatW;
        for (const Estimate& e : p.rodsW) {
            rodsW.push_back(e.value);
            halfWidths.push_back(e.halfWidth);
        }
        for (const Estimate& e : p.rodsHeatW) {
            heatW.push_back(e.value);
        }
        power["rods_w"] = Array(rodsW);
        power["rods_w_half_width"] = Array(halfWidths);
        power["rods_heat_w"] = Array(heatW);
        power["rods_density_w_per_cm3"] = Array(p.rodsDensityWPerCm3);
        out["power"] = power;
    } else {
        out["power"] = py::none();
    }
    if (!r.spectrum.edgesNm.empty()) {
        py::dict spectrum;
        spectrum["edges_nm"] = Array(r.spectrum.edgesNm);
        spectrum["emitted_per_nm"] = Array(r.spectrum.emitted);
        py::list rods;
        for (const std::vector<double>& absorbed : r.spectrum.rodsAbsorbed) {
            rods.append(Array(absorbed));
        }
        spectrum["rods_absorbed_per_nm"] = rods;
        out["spectrum"] = spectrum;
    } else {
        out["spectrum"] = py::none();
    }
    py::list thermal;
    for (const std::optional<RodThermal>& t : r.thermal) {
        if (!t) {
            thermal.append(py::none());
            continue;
        }
        py::dict d;
        const auto focal = [](const std::optional<ThermalLens>& lens) {
            return lens ? Figure(lens->fit.FocalCm()) : py::none();
        };
        d["delta_t_k"] = t->deltaTK;
        d["centre_c"] = t->centreC;
        d["surface_c"] = t->surfaceC;
        d["focal_dn_dt_cm"] = focal(t->dnDt);
        d["focal_radial_cm"] = focal(t->radial);
        d["focal_tangential_cm"] = focal(t->tangential);
        d["fracture_limit_w_per_cm"] = Figure(t->fractureLimitWPerCm);
        d["fracture_margin"] = Figure(t->fractureMargin);
        d["max_surface_stress_mpa"] = Figure(t->maxSurfaceStressMpa);
        d["fracture_stress_mpa"] = Figure(t->fractureStressMpa);
        d["mean_c"] = t->meanC;
        d["radius_cm"] = Array(t->radiusCm);
        d["temperature_c"] = Array(t->temperatureC);
        if (t->dnDt) {
            d["opd_dn_dt_um"] = Array(t->dnDt->opdUm);
        }
        thermal.append(d);
    }
    out["thermal"] = thermal;
}

} // namespace

py::dict AnalysisFiguresDict(const AnalysisResult& r) {
    py::dict out;
    out["reached"] = EstimateTuple(r.dielectric.reached);
    out["absorbed_share"] = EstimateTuple(r.dielectric.absorbedShare);
    out["mean_path"] = EstimateTuple(r.dielectric.meanPath);
    out["uniformity"] = UniformityDict(r.uniformity);

    const RodMapFigures& m = r.rodMap;
    const auto side = static_cast<std::size_t>(m.gridSize);
    const bool hasMap = !m.map.empty();
    out["map"] = hasMap ? py::object(Array(m.map, side, side)) : py::none();
    out["cell_in_disk"] = hasMap ? py::object(Array(m.cellInDisk, side, side)) : py::none();
    out["radial_profile"] = Array(m.radialProfile);
    out["arrival"] = Array(m.arrival);
    out["axial_profile"] = Array(m.axialProfile);
    AddPowerFigures(r, out);
    py::list grey;
    py::list notes;
    for (std::size_t i = 0; i < r.greyAbsorption.size(); ++i) {
        grey.append(Figure(r.greyAbsorption[i]));
        if (const std::string note = GreyAbsorptionNote(r, i); !note.empty()) {
            notes.append("rod " + std::to_string(i) + ": " + note);
        }
    }
    out["grey_absorption"] = grey;
    out["notes"] = notes;
    out["length_unit"] = UnitName(r.unit);
    out["map_uniformity"] = UniformityDict(m.mapUniformity);
    out["arrival_uniformity"] = UniformityDict(m.arrivalUniformity);

    out["rays"] = r.rays;
    out["seed"] = r.seed;
    out["threads"] = r.threads;
    out["seconds"] = r.seconds;
    out["rays_per_second"] = r.raysPerSecond;
    out["target_reached"] = r.targetReached;
    return out;
}

namespace {

py::dict ResultDict(const AnalysisResult& r, const AnalysisOptions& options) {
    py::dict out = AnalysisFiguresDict(r);
    const PowerFractions& f = r.fractions;
    py::dict fractions;
    fractions["rod"] = EstimateTuple(f.rod);
    fractions["lamp"] = EstimateTuple(f.lamp);
    fractions["wall"] = EstimateTuple(f.wall);
    fractions["caps"] = EstimateTuple(f.caps);
    fractions["escaped"] = EstimateTuple(f.escaped);
    fractions["limit"] = EstimateTuple(f.limit);
    out["fractions"] = fractions;
    out["rod_index"] = options.rodIndex;
    out["rod_absorption"] = options.rodAbsorption;
    return out;
}

py::dict AnalyseFor(const py::dict& cavity, const py::dict& options) {
    const SetupTexts texts = SetupTextsFrom(cavity);
    const AnalysisOptions o = AnalysisOptionsFrom(options);
    py::dict out;
    CavityState state;
    SetupRun setup;
    AnalysisResult result;
    std::string refusal;
    InterruptWatch interrupt;
    {
        py::gil_scoped_release release;
        setup = RunSetup(texts, '.', state, nullptr);
        if (setup.accepted) {
            try {
                result = Analyse(
                    state, texts.oval, o, [&](const AnalysisProgress&) { interrupt.Check(); },
                    interrupt.CancelFlag());
            } catch (const std::invalid_argument& e) { // a cavity it cannot trace
                refusal = e.what();
            }
        }
    }
    interrupt.RaiseIfInterrupted();
    py::list messages = StringList(setup.Messages());
    if (!refusal.empty()) {
        messages.append(refusal);
    }
    const bool ran = setup.accepted && refusal.empty();
    if (ran) {
        out = ResultDict(result, o);
    }
    out["accepted"] = ran;
    out["messages"] = messages;
    out["notes"] = StringList(ClampNotes(setup));
    return out;
}

} // namespace

void BindAnalysis(py::module_& m) {
    m.def("analyse", &AnalyseFor, py::arg("cavity"), py::arg("options"),
          "The window's setup of the cavity's texts and, when it accepts the cavity, the "
          "physical analysis: a dict of accepted, messages, the notes of the values the setup "
          "clamped and, when it ran, the figures.");
}
