#include "scene/validate_spectra.h"

#include "numbers/text_number.h"
#include "scene/json_text.h"
#include "scene/scene_keys.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

std::string Text(double value) {
    return ShortestText(value);
}

std::string Lamp(std::size_t i) {
    return JoinPath(kLampsKey, std::to_string(i));
}

/// The range of wavelengths a table of emission has power in.
std::pair<double, double> PoweredRange(const SpectralTable& table) {
    const std::vector<double>& w = table.wavelengthNm;
    const std::vector<double>& v = table.value;
    const bool density = table.column == SpectralColumn::RelativePowerPerNm;
    double lo = INFINITY;
    double hi = -INFINITY;
    for (std::size_t i = 0; i < w.size(); ++i) {
        // a density has power between two rows when either is above 0
        const bool here = v[i] > 0 || (density && ((i > 0 && v[i - 1] > 0) ||
                                                   (i + 1 < w.size() && v[i + 1] > 0)));
        if (here) {
            lo = std::min(lo, w[i]);
            hi = std::max(hi, w[i]);
        }
    }
    return {lo, hi};
}

/// Refuses the lamp spectrum of lamp i if it cannot be.
void CheckLampSpectrum(const LampSpectrum& spectrum, std::size_t i, Problems& problems) {
    const auto refuse = [&](const std::string& why) {
        problems.push_back({ProblemKind::Range, why});
    };
    const std::string where = JoinPath(Lamp(i), "spectrum");
    if (spectrum.greybody) {
        const Greybody& g = *spectrum.greybody;
        const std::string body = JoinPath(where, kSpectrumGreybodyKey);
        if (!(g.temperatureK > 0)) {
            refuse(JoinPath(body, "temperature") + " must be greater than 0 K (it is " +
                   Text(g.temperatureK) + ")");
        }
        if (!(g.emissivity > 0 && g.emissivity <= 1)) {
            refuse(JoinPath(body, "emissivity") + " must be greater than 0 and at most 1 (it is " +
                   Text(g.emissivity) + ")");
        }
        if (!(g.fromNm > 0 && g.toNm > g.fromNm)) {
            refuse(body + ": from must be greater than 0 nm and to greater than from (from is " +
                   Text(g.fromNm) + ", to is " + Text(g.toNm) + ")");
        }
    }
    for (const auto* table : {&spectrum.table, &spectrum.lines}) {
        if (*table) {
            const auto [lo, hi] = PoweredRange(**table);
            if (!(lo <= hi)) {
                refuse(where + ": the table " + (*table)->file + " has no power at any wavelength");
            } else if ((*table)->column == SpectralColumn::RelativePowerPerNm && !(hi > lo)) {
                refuse(where + ": a density (relative_power_per_nm) needs power over a range of "
                               "wavelengths, not at one; give one line as relative_power");
            }
        }
    }
}

/// The name of a table for messages: its file, or the path of the inline table.
std::string TableName(const SpectralTable& table, const std::string& path) {
    return table.file.empty() ? path : path + " (" + table.file + ")";
}

} // namespace

bool HasSpectra(const Scene& scene) {
    return std::any_of(scene.lamps.begin(), scene.lamps.end(),
                       [](const LampSpec& lamp) { return lamp.spectrum.has_value(); });
}

bool HasElectricalPower(const Scene& scene) {
    return std::any_of(scene.lamps.begin(), scene.lamps.end(),
                       [](const LampSpec& lamp) { return lamp.electricalPower.has_value(); });
}

std::pair<double, double> EmittedRange(const LampSpectrum& spectrum) {
    std::pair<double, double> range{INFINITY, -INFINITY};
    const auto widen = [&](double lo, double hi) {
        range.first = std::min(range.first, lo);
        range.second = std::max(range.second, hi);
    };
    if (spectrum.greybody) {
        widen(spectrum.greybody->fromNm, spectrum.greybody->toNm);
    }
    for (const auto* table : {&spectrum.table, &spectrum.lines}) {
        if (*table) {
            const auto [lo, hi] = PoweredRange(**table);
            if (lo <= hi) {
                widen(lo, hi);
            }
        }
    }
    return range;
}

Problems SpectralProblems(const Scene& scene) {
    Problems problems;
    const auto refuse = [&](const std::string& why) {
        problems.push_back({ProblemKind::Range, why});
    };

    // Step: the lamps' powers and spectra, all or none
    const bool spectra = HasSpectra(scene);
    const bool electrical = HasElectricalPower(scene);
    double lo = INFINITY;
    double hi = -INFINITY;
    for (std::size_t i = 0; i < scene.lamps.size(); ++i) {
        const LampSpec& lamp = scene.lamps[i];
        if (lamp.electricalPower.has_value() != electrical) {
            refuse(Lamp(i) + " has no electrical_power; when one lamp has one, every lamp needs one");
        }
        if (lamp.electricalPower && !(*lamp.electricalPower > 0)) {
            refuse(JoinPath(Lamp(i), "electrical_power") + " must be greater than 0 W (it is " +
                   Text(*lamp.electricalPower) + ")");
        }
        if (lamp.electricalPower.has_value() != lamp.radiativeEfficiency.has_value()) {
            refuse(Lamp(i) + ": electrical_power and radiative_efficiency go together; give both");
        }
        if (lamp.radiativeEfficiency &&
            !(*lamp.radiativeEfficiency > 0 && *lamp.radiativeEfficiency <= 1)) {
            refuse(JoinPath(Lamp(i), "radiative_efficiency") +
                   " must be greater than 0 and at most 1 (it is " +
                   Text(*lamp.radiativeEfficiency) + ")");
        }
        if (lamp.spectrum.has_value() != spectra) {
            refuse(Lamp(i) + " has no spectrum; when one lamp has a spectrum, every lamp needs one");
        }
        if (lamp.transmission.kirchhoff) {
            const bool greybody = lamp.spectrum && lamp.spectrum->greybody;
            if (!greybody) {
                refuse(JoinPath(Lamp(i), "transmission") +
                       " is \"kirchhoff\", which needs the lamp's spectrum to be a greybody");
            } else if (lamp.emission == Emission::Volume &&
                       !(lamp.spectrum->greybody->emissivity < 1)) {
                refuse(Lamp(i) + " emits from its volume, so its transmission 1 - emissivity "
                                 "must be greater than 0 (the emissivity is 1)");
            }
        }
        if (lamp.spectrum) {
            CheckLampSpectrum(*lamp.spectrum, i, problems);
            const auto [from, to] = EmittedRange(*lamp.spectrum);
            lo = std::min(lo, from);
            hi = std::max(hi, to);
        }
    }

    // Step: every table covers the wavelengths emitted, and has lamps with spectra to read it
    const auto cover = [&](const SpectralValue& value, const std::string& path) {
        if (!value.table) {
            return;
        }
        const SpectralTable& t = *value.table;
        if (!spectra) {
            refuse(path + " is a table by wavelength, so every lamp needs a spectrum");
            return;
        }
        if (lo <= hi && (t.wavelengthNm.front() > lo || t.wavelengthNm.back() < hi)) {
            refuse(TableName(t, path) + " covers " + Text(t.wavelengthNm.front()) + " to " +
                   Text(t.wavelengthNm.back()) + " nm, but the lamps emit from " + Text(lo) +
                   " to " + Text(hi) + " nm");
        }
    };
    cover(scene.wall.reflectance, JoinPath(kWallKey, "reflectance"));
    for (std::size_t i = 0; i < scene.rods.size(); ++i) {
        if (scene.rods[i].model == RodModel::Dielectric) {
            cover(scene.rods[i].absorption,
                  JoinPath(JoinPath(kRodsKey, std::to_string(i)), "absorption"));
        }
    }
    for (std::size_t t = 0; t < scene.tubes.size(); ++t) {
        const std::string tube = JoinPath(kTubesKey, std::to_string(t));
        cover(scene.tubes[t].glassAbsorption, JoinPath(tube, "glass_absorption"));
        cover(scene.tubes[t].fillAbsorption, JoinPath(tube, "fill_absorption"));
    }

    // Step: the rods' heat: a dielectric rod, watts to heat it, a share of the heat
    for (std::size_t i = 0; i < scene.rods.size(); ++i) {
        if (!scene.rods[i].thermal) {
            continue;
        }
        const RodThermalSpec& t = *scene.rods[i].thermal;
        const std::string where = JoinPath(JoinPath(kRodsKey, std::to_string(i)), "thermal");
        if (scene.rods[i].model != RodModel::Dielectric) {
            refuse(where + " needs a dielectric rod: a black rod has no heat inside it");
        }
        if (!electrical) {
            refuse(where + " needs the lamps' electrical_power and radiative_efficiency, to give "
                           "the heat in watts");
        }
        const bool byWavelength = t.laserWavelengthNm || t.nonradiativeShare;
        if (t.heatFraction.has_value() == byWavelength) {
            refuse(where + " needs either heat_fraction, or laser_wavelength_nm and "
                           "nonradiative_share");
        } else if (t.heatFraction && !(*t.heatFraction >= 0 && *t.heatFraction <= 1)) {
            refuse(JoinPath(where, "heat_fraction") + " must be from 0 to 1 (it is " +
                   Text(*t.heatFraction) + ")");
        } else if (byWavelength) {
            if (!t.laserWavelengthNm || !t.nonradiativeShare) {
                refuse(where + ": laser_wavelength_nm and nonradiative_share go together");
            } else if (!(*t.laserWavelengthNm > 0) ||
                       !(*t.nonradiativeShare >= 0 && *t.nonradiativeShare <= 1)) {
                refuse(where + ": laser_wavelength_nm must be greater than 0 and "
                               "nonradiative_share from 0 to 1");
            } else if (!spectra) {
                refuse(where + ": a heat share from the laser's wavelength needs lamp spectra; "
                               "give heat_fraction in a scene without them");
            }
        }
        ThermalMaterial material = t.constants;
        if (!t.material.empty()) {
            const std::optional<ThermalMaterial> named = BuiltInMaterial(t.material);
            if (!named) {
                std::string names;
                for (const std::string& name : BuiltInMaterialNames()) {
                    names += (names.empty() ? "" : ", ") + name;
                }
                refuse(JoinPath(where, kMaterialKey) + ": unknown material \"" +
                       ShownText(t.material) + "\" (the built-in ones are " + names + ")");
            } else {
                material = Overlaid(*named, t.constants);
            }
        }
        if (!(material.conductivity && *material.conductivity > 0)) {
            refuse(where + ": the material's conductivity must be given, greater than 0");
        }
        if (t.filmWPerCm2K && !(*t.filmWPerCm2K > 0)) {
            refuse(JoinPath(where, "film_coefficient_w_per_cm2_k") +
                   " must be greater than 0 (it is " + Text(*t.filmWPerCm2K) + ")");
        }
    }
    return problems;
}
