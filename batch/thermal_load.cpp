#include "batch/thermal_load.h"

#include "numbers/text_number.h"
#include "scene/problem.h"

#include <fstream>
#include <optional>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// The options

/// What a number given must be.
enum class Bound { Any, Positive, AtLeastZero, AtLeastOne, Beta, Share, Poisson, Coolant };

/// An option that gives one of the material's constants.
struct ConstantOption {
    const char* option;
    std::optional<double> ThermalMaterial::*constant;
    Bound bound;
};

const ConstantOption kConstantOptions[] = {
    {"--conductivity", &ThermalMaterial::conductivity, Bound::Positive},
    {"--dn-dt", &ThermalMaterial::dnDt, Bound::Any},
    {"--expansion", &ThermalMaterial::expansion, Bound::Any},
    {"--index", &ThermalMaterial::index, Bound::AtLeastOne},
    {"--c-r", &ThermalMaterial::cR, Bound::Any},
    {"--c-theta", &ThermalMaterial::cTheta, Bound::Any},
    {"--poisson", &ThermalMaterial::poisson, Bound::Poisson},
    {"--young", &ThermalMaterial::youngGpa, Bound::Positive},
    {"--shock", &ThermalMaterial::shock, Bound::Positive},
};

// The options that take a value, besides the material's constants.
const std::string kValueOptions[] = {"--radius",  "--length",      "--unit",     "--heat",
                                     "--profile", "--beta",        "--material", "--coolant",
                                     "--film",    "--profile-csv", "--aperture", "--cells"};

struct LengthUnit {
    const char* name;
    double cm; ///< one unit in cm
};

constexpr LengthUnit kUnits[] = {{"mm", 0.1}, {"cm", 1}, {"m", 100}, {"in", 2.54}};

std::optional<LengthUnit> UnitNamed(const std::string& name) {
    for (const LengthUnit& unit : kUnits) {
        if (name == unit.name) {
            return unit;
        }
    }
    return std::nullopt;
}

// Why `value` is out of `bound`, or empty when it is within.
std::string OutOfBound(double value, Bound bound) {
    switch (bound) {
    case Bound::Any:
        return {};
    case Bound::Positive:
        return value > 0 ? "" : "must be greater than 0";
    case Bound::AtLeastZero:
        return value >= 0 ? "" : "must be at least 0";
    case Bound::AtLeastOne:
        return value >= 1 ? "" : "must be at least 1";
    case Bound::Beta:
        return value >= -1 ? "" : "must be at least -1 (the heat would be negative at the surface)";
    case Bound::Share:
        return value > 0 && value <= 1 ? "" : "must be greater than 0 and at most 1";
    case Bound::Poisson:
        return value > -1 && value < 0.5 ? "" : "must be greater than -1 and less than 0.5";
    case Bound::Coolant:
        return value > -273.15 ? "" : "must be above -273.15 C";
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Reading the values given; a bad one throws ProblemError

[[noreturn]] void Refuse(const std::string& message) {
    throw ProblemError(ProblemKind::Input, message);
}

class GivenValues {
  public:
    explicit GivenValues(const std::map<std::string, std::string>& values) : values_(values) {}

    /// The text of `option`, or nothing when it was not given.
    std::optional<std::string> Text(const std::string& option) const {
        const auto found = values_.find(option);
        return found == values_.end() ? std::nullopt : std::optional(found->second);
    }

    /// The number of `option` within `bound`, or nothing when it was not given.
    std::optional<double> Number(const std::string& option, Bound bound) const {
        const std::optional<std::string> text = Text(option);
        if (!text) {
            return std::nullopt;
        }
        const std::optional<double> value = TextToFloat(*text);
        if (!value) {
            Refuse(option + " " + *text + ": not a number");
        }
        if (const std::string why = OutOfBound(*value, bound); !why.empty()) {
            Refuse(option + " " + *text + ": " + why);
        }
        return value;
    }

  private:
    const std::map<std::string, std::string>& values_;
};

std::string Trimmed(std::string text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.back())) {
        text.pop_back();
    }
    std::size_t start = 0;
    while (start < text.size() && blank(text[start])) {
        ++start;
    }
    return text.substr(start);
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos;
         start = comma + 1) {
        fields.push_back(Trimmed(line.substr(start, comma - start)));
    }
    fields.push_back(Trimmed(line.substr(start)));
    return fields;
}

/// Reads the profile file `path` into `load` (whose radius is known): a header
/// r_<unit>,relative_heat, then one row per radius from 0 to r0, radii not decreasing.
void ReadProfileCsv(const std::string& path, RodHeatLoad& load) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Refuse("cannot read the profile " + path);
    }
    const auto at = [&](int line) { return path + ", line " + std::to_string(line) + ": "; };
    std::string line;
    int number = 0;
    std::optional<LengthUnit> unit;
    int lastRow = 0;
    while (std::getline(file, line)) {
        ++number;
        if (Trimmed(line).empty()) {
            continue;
        }
        const std::vector<std::string> fields = Fields(line);
        // Step: the header names the radii's unit
        if (!unit) {
            if (fields.size() == 2 && fields[0].starts_with("r_") && fields[1] == "relative_heat") {
                unit = UnitNamed(fields[0].substr(2));
            }
            if (!unit) {
                Refuse(at(number) + "the header must be r_<unit>,relative_heat with the unit mm, "
                                    "cm, m or in (as r_mm,relative_heat)");
            }
            continue;
        }
        // Step: a row, its radius in cm
        if (fields.size() != 2) {
            Refuse(at(number) + "a row has two numbers, the radius and the relative heat");
        }
        const std::optional<double> r = TextToFloat(fields[0]);
        const std::optional<double> q = TextToFloat(fields[1]);
        if (!r || !q) {
            Refuse(at(number) + "'" + (r ? fields[1] : fields[0]) + "' is not a number");
        }
        const double radius = *r * unit->cm;
        const std::vector<double>& radii = load.profileRadiusCm;
        if (radii.empty() && *r != 0) {
            Refuse(at(number) + "the first radius must be 0 (it is " + fields[0] + ")");
        }
        if (!radii.empty() && radius < radii.back()) {
            Refuse(at(number) + "the radius " + fields[0] + " is less than the one before");
        }
        if (radius > load.radiusCm * (1 + 1e-9)) {
            Refuse(at(number) + "the radius " + fields[0] + " is beyond the rod's");
        }
        if (*q < 0) {
            Refuse(at(number) + "the relative heat " + fields[1] + " is negative");
        }
        load.profileRadiusCm.push_back(radius);
        load.profileRelativeHeat.push_back(*q);
        lastRow = number;
    }
    if (!unit) {
        Refuse(path + ": empty; the first line must be r_<unit>,relative_heat");
    }
    if (load.profileRadiusCm.size() < 2) {
        Refuse(path + ": the profile needs at least two rows, at 0 and at the rod's radius");
    }
    if (load.profileRadiusCm.back() < load.radiusCm * (1 - 1e-9)) {
        Refuse(at(lastRow) + "the last radius must be the rod's radius");
    }
}

} // namespace

bool IsThermalLoadOption(const std::string& option) {
    for (const std::string& known : kValueOptions) {
        if (option == known) {
            return true;
        }
    }
    for (const ConstantOption& c : kConstantOptions) {
        if (option == c.option) {
            return true;
        }
    }
    return false;
}

RodHeatLoad ReadThermalLoad(const std::map<std::string, std::string>& values) {
    const GivenValues given(values);
    // Step: the rod, in cm
    const std::string unitName = given.Text("--unit").value_or("mm");
    const std::optional<LengthUnit> unit = UnitNamed(unitName);
    if (!unit) {
        Refuse("--unit " + unitName + ": use mm, cm, m or in");
    }
    RodHeatLoad load;
    load.radiusCm = *given.Number("--radius", Bound::Positive) * unit->cm;
    load.lengthCm = *given.Number("--length", Bound::Positive) * unit->cm;
    load.heatW = *given.Number("--heat", Bound::AtLeastZero);

    // Step: the material, its constants given over the built-in ones
    if (const std::optional<std::string> name = given.Text("--material")) {
        const std::optional<ThermalMaterial> builtIn = BuiltInMaterial(*name);
        if (!builtIn) {
            std::string names;
            for (const std::string& known : BuiltInMaterialNames()) {
                names += (names.empty() ? "" : ", ") + known;
            }
            Refuse("--material " + *name + ": not a material this program knows (" + names + ")");
        }
        load.material = *builtIn;
    }
    for (const ConstantOption& c : kConstantOptions) {
        if (const std::optional<double> value = given.Number(c.option, c.bound)) {
            load.material.*c.constant = value;
        }
    }
    if (!load.material.conductivity) {
        Refuse("the conductivity is not known: give --material or --conductivity");
    }

    // Step: the cooling and the grid
    load.coolantC = given.Number("--coolant", Bound::Coolant).value_or(load.coolantC);
    load.filmWPerCm2K = given.Number("--film", Bound::Positive);
    load.apertureShare = given.Number("--aperture", Bound::Share).value_or(load.apertureShare);
    if (const std::optional<std::string> text = given.Text("--cells")) {
        const std::optional<int> cells = TextToInt(*text);
        if (!cells || *cells < kFewestThermalCells || *cells > kMostThermalCells) {
            Refuse("--cells " + *text + ": a whole number from " +
                   std::to_string(kFewestThermalCells) + " to " +
                   std::to_string(kMostThermalCells));
        }
        load.cells = *cells;
    }

    // Step: the heat's shape
    if (const std::optional<std::string> path = given.Text("--profile-csv")) {
        ReadProfileCsv(*path, load);
        return load;
    }
    const std::string profile = given.Text("--profile").value_or("uniform");
    if (profile == "parabolic") {
        return WithParabolicHeat(load, given.Number("--beta", Bound::Beta).value_or(0));
    }
    if (profile != "uniform") {
        Refuse("--profile " + profile + ": use uniform or parabolic (or --profile-csv FILE)");
    }
    return load;
}
