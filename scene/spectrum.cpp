#include "scene/spectrum.h"

#include <algorithm>
#include <cmath>

namespace {

struct ColumnRow {
    SpectralColumn column;
    const char* name;
    SpectralUse use;
};

constexpr ColumnRow kColumns[] = {
    {SpectralColumn::RelativePower, "relative_power", SpectralUse::Emission},
    {SpectralColumn::RelativePowerPerNm, "relative_power_per_nm", SpectralUse::Emission},
    {SpectralColumn::AlphaPerCm, "alpha_per_cm", SpectralUse::Absorption},
    {SpectralColumn::AlphaPerMm, "alpha_per_mm", SpectralUse::Absorption},
    {SpectralColumn::AlphaPerM, "alpha_per_m", SpectralUse::Absorption},
    {SpectralColumn::Reflectance, "reflectance", SpectralUse::Reflectance},
};

} // namespace

const char* SpectralColumnName(SpectralColumn column) {
    for (const ColumnRow& row : kColumns) {
        if (row.column == column) {
            return row.name;
        }
    }
    return "unknown";
}

std::optional<SpectralColumn> SpectralColumnNamed(const std::string& name) {
    for (const ColumnRow& row : kColumns) {
        if (name == row.name) {
            return row.column;
        }
    }
    return std::nullopt;
}

bool ColumnFits(SpectralColumn column, SpectralUse use) {
    if (use == SpectralUse::Lines) {
        return column == SpectralColumn::RelativePower;
    }
    for (const ColumnRow& row : kColumns) {
        if (row.column == column) {
            return row.use == use;
        }
    }
    return false;
}

std::string ColumnChoices(SpectralUse use) {
    std::vector<std::string> names;
    for (const ColumnRow& row : kColumns) {
        if (ColumnFits(row.column, use)) {
            names.push_back(row.name);
        }
    }
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    }
    return text;
}

double SpectralAt(const SpectralTable& table, double nm) {
    const std::vector<double>& w = table.wavelengthNm;
    if (w.empty()) {
        return 0;
    }
    if (nm <= w.front()) {
        return table.value.front();
    }
    if (nm >= w.back()) {
        return table.value.back();
    }
    const std::size_t hi =
        static_cast<std::size_t>(std::upper_bound(w.begin(), w.end(), nm) - w.begin());
    const std::size_t lo = hi - 1;
    if (nm == w[lo]) {
        return table.value[lo]; // a row's own value, exactly
    }
    const double share = (nm - w[lo]) / (w[hi] - w[lo]);
    return table.value[lo] + (table.value[hi] - table.value[lo]) * share;
}

double SpectralAt(const SpectralValue& value, double nm) {
    return value.table ? SpectralAt(*value.table, nm) : value.grey;
}

double AbsorptionLengthCm(SpectralColumn column) {
    switch (column) {
    case SpectralColumn::AlphaPerCm:
        return 1;
    case SpectralColumn::AlphaPerMm:
        return 0.1;
    case SpectralColumn::AlphaPerM:
        return 100;
    default:
        return 0;
    }
}

double PlanckRadiance(double nm, double kelvin) {
    // CODATA 2018 exact values of h, c and k
    constexpr double h = 6.62607015e-34;
    constexpr double c = 299792458.0;
    constexpr double k = 1.380649e-23;
    const double lambda = nm * 1e-9;
    const double x = h * c / (lambda * k * kelvin);
    const double perMetre = 2 * h * c * c / std::pow(lambda, 5) / std::expm1(x);
    return perMetre * 1e-9;
}

double PlanckBandRadiance(double fromNm, double toNm, double kelvin) {
    // Simpson's rule in u = ln(nm), where the integrand B nm du is smooth over a band of any
    // width; 2000 steps leave an error far below a part in a million
    constexpr int kSteps = 2000;
    const double lo = std::log(fromNm);
    const double step = (std::log(toNm) - lo) / kSteps;
    const auto f = [&](int i) {
        const double nm = i == kSteps ? toNm : i == 0 ? fromNm : std::exp(lo + i * step);
        return PlanckRadiance(nm, kelvin) * nm;
    };
    double sum = f(0) + f(kSteps);
    for (int i = 1; i < kSteps; ++i) {
        sum += (i % 2 == 1 ? 4 : 2) * f(i);
    }
    return sum * step / 3;
}
