#include "scene/validate_spectra.h"

#include "numbers/text_number.h"
#include "scene/json_text.h"
#include "scene/scene_keys.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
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
        if (!g.emissivity.byRule && !(g.emissivity > 0 && g.emissivity <= 1)) {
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

/// A figure to three significant digits, for messages ("220000", "0.00318").
std::string Rounded(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return ShortestText(std::strtod(text, nullptr));
}

/// Whether the lamp has valid watts: electrical_power and radiative_efficiency.
bool HasWatts(const LampSpec& lamp) {
    return lamp.electricalPower && *lamp.electricalPower > 0 && lamp.radiativeEfficiency &&
           *lamp.radiativeEfficiency > 0 && *lamp.radiativeEfficiency <= 1;
}

/// Whether the lamp's greybody and the scene give the watts its surface radiates: a valid
/// temperature and range, radius and height.
bool HasBlackBandWatts(const Scene& scene, const LampSpec& lamp) {
    if (!lamp.spectrum || !lamp.spectrum->greybody) {
        return false;
    }
    const Greybody& g = *lamp.spectrum->greybody;
    return g.temperatureK > 0 && g.fromNm > 0 && g.toNm > g.fromNm && lamp.radius > 0 &&
           scene.height > 0;
}

/// The emissivity of the lamp's greybody when it can be known: the number given, or the one
/// from its watts when the scene gives them and the surface's.
std::optional<double> KnownEmissivity(const Scene& scene, const LampSpec& lamp) {
    if (!lamp.spectrum || !lamp.spectrum->greybody) {
        return std::nullopt;
    }
    if (!lamp.spectrum->greybody->emissivity.byRule) {
        return lamp.spectrum->greybody->emissivity.number;
    }
    if (HasWatts(lamp) && HasBlackBandWatts(scene, lamp)) {
        return LampEmissivity(scene, lamp);
    }
    return std::nullopt;
}

/// Refuses the greybody of lamp i when its watts and its surface's are more than
/// kGreybodyWattsFactor apart, or when "from-power" needs an emissivity above 1 or has no
/// watts to work from.
void CheckGreybodyWatts(const Scene& scene, std::size_t i, Problems& problems) {
    const LampSpec& lamp = scene.lamps[i];
    if (!lamp.spectrum || !lamp.spectrum->greybody) {
        return;
    }
    const Greybody& g = *lamp.spectrum->greybody;
    const std::string body = JoinPath(JoinPath(Lamp(i), "spectrum"), kSpectrumGreybodyKey);
    if (g.emissivity.byRule && !lamp.electricalPower) {
        problems.push_back(
            {ProblemKind::Range, JoinPath(body, "emissivity") + " is \"" +
                                     std::string(kFromPowerName) + "\", which needs " + Lamp(i) +
                                     "'s electrical_power and radiative_efficiency"});
        return;
    }
    if (!HasWatts(lamp) || !HasBlackBandWatts(scene, lamp) ||
        (!g.emissivity.byRule && !(g.emissivity > 0 && g.emissivity <= 1))) {
        return; // refused elsewhere, or nothing to compare
    }
    const double black = BlackBandWatts(scene, lamp);
    const double given = GreybodyWatts(lamp);
    const std::string unit = UnitName(scene.unit);
    const std::string surface = "its surface (radius " + Text(lamp.radius) + " " + unit +
                                ", height " + Text(scene.height) + " " + unit + ") at " +
                                Text(g.temperatureK) + " K radiates ";
    const std::string band = " W from " + Text(g.fromNm) + " to " + Text(g.toNm) + " nm";
    const std::string theirs =
        "electrical_power x radiative_efficiency gives " + Rounded(given) + " W" +
        (lamp.spectrum->lines ? " to its greybody (the rest to its lines)" : "");
    if (g.emissivity.byRule) {
        if (given > black) {
            problems.push_back({ProblemKind::Range,
                                Lamp(i) + ": the emissivity from its watts would be " +
                                    Rounded(given / black) + ", above 1: " + surface + "at most " +
                                    Rounded(black) + band + " (emissivity 1), but " + theirs});
        }
        return;
    }
    const double radiated = g.emissivity * black;
    if (radiated > kGreybodyWattsFactor * given || given > kGreybodyWattsFactor * radiated) {
        problems.push_back(
            {ProblemKind::Range,
             Lamp(i) + ": " + surface + Rounded(radiated) + band + " with emissivity " +
                 Text(g.emissivity) + ", but " + theirs + ", more than a factor " +
                 Text(kGreybodyWattsFactor) + " apart; " +
                 (given <= black
                      ? "the emissivity that fits is " + Rounded(given / black) +
                            " (or give \"emissivity\": \"" + std::string(kFromPowerName) + "\")"
                      : "even emissivity 1 falls short (it would need " + Rounded(given / black) +
                            ")")});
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

double BlackBandWatts(const Scene& scene, const LampSpec& lamp) {
    const Greybody& g = *lamp.spectrum->greybody;
    const double metres = UnitCm(scene.unit) / 100;
    const double area = 2 * std::numbers::pi * lamp.radius * metres * scene.height * metres;
    return area * std::numbers::pi * PlanckBandRadiance(g.fromNm, g.toNm, g.temperatureK);
}

double GreybodyWatts(const LampSpec& lamp) {
    double lines = 0;
    if (lamp.spectrum && lamp.spectrum->lines) {
        for (double v : lamp.spectrum->lines->value) {
            lines += std::max(v, 0.0);
        }
    }
    return *lamp.electricalPower * *lamp.radiativeEfficiency / (1 + lines);
}

double LampEmissivity(const Scene& scene, const LampSpec& lamp) {
    const Emissivity& e = lamp.spectrum->greybody->emissivity;
    return e.byRule ? GreybodyWatts(lamp) / BlackBandWatts(scene, lamp) : e.number;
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
        if (lamp.transmission.byRule) {
            const bool greybody = lamp.spectrum && lamp.spectrum->greybody;
            if (!greybody) {
                refuse(JoinPath(Lamp(i), "transmission") +
                       " is \"kirchhoff\", which needs the lamp's spectrum to be a greybody");
            } else if (const std::optional<double> e = KnownEmissivity(scene, lamp);
                       lamp.emission == Emission::Volume && e && !(*e < 1)) {
                refuse(Lamp(i) +
                       " emits from its volume, so its transmission 1 - emissivity "
                       "must be greater than 0 (the emissivity is " +
                       Rounded(*e) + ")");
            }
        }
        if (lamp.spectrum) {
            CheckLampSpectrum(*lamp.spectrum, i, problems);
            CheckGreybodyWatts(scene, i, problems);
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
