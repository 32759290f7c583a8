#pragma once

// Quantities that depend on the wavelength: tables read from CSV files (or written inline in
// the scene), a lamp's spectrum (a table, or a greybody with lines added), and the values of a
// scene that may be one number at every wavelength or a table.

#include <optional>
#include <string>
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

/// A greybody: emissivity times Planck's spectral radiance at a temperature, over a range.
struct Greybody {
    double temperatureK = 0;
    double emissivity = 1;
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

/// A lamp's transmission: a share, or "kirchhoff", 1 - emissivity of its greybody.
struct LampTransmission {
    double share = 0;
    bool kirchhoff = false;

    LampTransmission() = default;
    LampTransmission(double s) : share(s) {} // NOLINT: a number is a share
    LampTransmission& operator=(double s) {
        share = s;
        kirchhoff = false;
        return *this;
    }
    /// The share (for "kirchhoff", what TracedScene works out).
    operator double() const { return share; } // NOLINT
    friend bool operator==(const LampTransmission&, const LampTransmission&) = default;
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
