#pragma once

// Quantities that depend on the wavelength: tables read from CSV files (or written inline in
// the scene), a lamp's spectrum (a table, or a greybody with lines added), and the values of a
// scene that may be one number at every wavelength or a table.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// What a table's values are: its CSV column after `wavelength_nm`.
enum class SpectralColumn {
    RelativePower,      ///< lines: the power of each line, relative
    RelativePowerPerNm, ///< a density: relative power per nm, linear between rows
    AlphaPerCm,         ///< an absorption coefficient, per cm
    AlphaPerMm,         ///< per mm
    AlphaPerM,          ///< per m
    Reflectance,        ///< a share from 0 to 1
};

/// What a table stands for, and so which columns it may have.
enum class SpectralUse {
    Emission,    ///< a lamp's spectrum: RelativePower or RelativePowerPerNm
    Lines,       ///< lines added to a greybody: RelativePower
    Absorption,  ///< an absorption coefficient: AlphaPerCm, AlphaPerMm or AlphaPerM
    Reflectance, ///< a reflectance: Reflectance
};

/// A table of a quantity against wavelength, rows strictly increasing in wavelength.
struct SpectralTable {
    /// The CSV file it was read from, as an absolute path; empty when written inline.
    std::string file;
    SpectralColumn column = SpectralColumn::RelativePowerPerNm;
    std::vector<double> wavelengthNm;
    std::vector<double> value;

    friend bool operator==(const SpectralTable&, const SpectralTable&) = default;
};

/// A value of the scene: one number at every wavelength, or a table.
struct SpectralValue {
    double grey = 0; ///< the number, when there is no table
    std::optional<SpectralTable> table;

    SpectralValue() = default;
    SpectralValue(double number) : grey(number) {} // NOLINT: a number is a grey value
    SpectralValue& operator=(double number) {
        grey = number;
        table.reset();
        return *this;
    }
    /// The grey number (a table's values are read with SpectralAt).
    operator double() const { return grey; } // NOLINT
    friend bool operator==(const SpectralValue&, const SpectralValue&) = default;
};

/// The name standing for a lamp's transmission by Kirchhoff's law: 1 - the emissivity of its
/// greybody.
inline constexpr std::string_view kKirchhoffName = "kirchhoff";
/// The name standing for a greybody's emissivity worked out from its lamp's watts: what its
/// cylinder's surface must have to radiate them over the greybody's range.
inline constexpr std::string_view kFromPowerName = "from-power";

/// A number of the scene, or the name `Rule` standing for one worked out from the rest of the
/// scene (TracedScene works it out).
template <const std::string_view& Rule> struct NumberOrRule {
    static constexpr std::string_view kRule = Rule;
    double number = 0;
    bool byRule = false; ///< the scene gives the name, not the number

    NumberOrRule() = default;
    NumberOrRule(double n) : number(n) {} // NOLINT: a number is itself
    NumberOrRule& operator=(double n) {
        number = n;
        byRule = false;
        return *this;
    }
    /// The number (for the name, what the scene works out once traced).
    operator double() const { return number; } // NOLINT
    friend bool operator==(const NumberOrRule&, const NumberOrRule&) = default;
};

/// Whether M is a NumberOrRule.
template <class M> constexpr bool kIsNumberOrRule = false;
template <const std::string_view& Rule> constexpr bool kIsNumberOrRule<NumberOrRule<Rule>> = true;

/// A lamp's transmission: a share, or "kirchhoff", 1 - emissivity of its greybody.
using LampTransmission = NumberOrRule<kKirchhoffName>;

/// A greybody's emissivity: a number, or "from-power", from its lamp's watts.
using Emissivity = NumberOrRule<kFromPowerName>;

/// A greybody: emissivity times Planck's spectral radiance at a temperature, over a range.
struct Greybody {
    double temperatureK = 0;
    Emissivity emissivity = 1;
    double fromNm = 0;
    double toNm = 0;

    friend bool operator==(const Greybody&, const Greybody&) = default;
};

/// A lamp's spectrum: a table, or a greybody with optional lines. The lines' relative powers
/// are shares of the greybody's power over its range.
struct LampSpectrum {
    std::optional<SpectralTable> table;
    std::optional<Greybody> greybody;
    std::optional<SpectralTable> lines;

    friend bool operator==(const LampSpectrum&, const LampSpectrum&) = default;
};

/// The CSV column name of `column` ("alpha_per_cm").
const char* SpectralColumnName(SpectralColumn column);

/// The column named `name`, or nothing.
std::optional<SpectralColumn> SpectralColumnNamed(const std::string& name);

/// Whether a table of `column` may stand for `use`.
bool ColumnFits(SpectralColumn column, SpectralUse use);

/// The column names that fit `use`, for messages ("alpha_per_cm, alpha_per_mm or alpha_per_m").
std::string ColumnChoices(SpectralUse use);

/// The table's value at `nm`, linear between rows; outside the rows, the nearest row's value.
double SpectralAt(const SpectralTable& table, double nm);

/// The value at `nm`: the table's when there is one, else the grey number.
double SpectralAt(const SpectralValue& value, double nm);

/// Centimetres per table length for an absorption column (AlphaPerCm 1, AlphaPerMm 0.1,
/// AlphaPerM 100), 0 for another column.
double AbsorptionLengthCm(SpectralColumn column);

/// Planck's spectral radiance at `nm` and `kelvin`, in W / (m^2 sr nm).
double PlanckRadiance(double nm, double kelvin);

/// Planck's spectral radiance integrated from `fromNm` to `toNm` at `kelvin`, in W / (m^2 sr).
double PlanckBandRadiance(double fromNm, double toNm, double kelvin);
