#include "study/parameters.h"

namespace {

using K = ParameterKind;
using F = SetupField;

const ClassicParameter kParameters[] = {
    {K::A, "a", "a", "Edit1", F::A, &SetupTexts::a, nullptr, "semi-major axis"},
    {K::B, "b", "b", "Edit2", F::B, &SetupTexts::b, nullptr, "semi-minor axis"},
    {K::R1, "r1", "r1", "Edit4", F::R1, &SetupTexts::r1, nullptr, "lamp radius"},
    {K::R2, "r2", "r2", "Edit5", F::R2, &SetupTexts::r2, nullptr, "rod radius"},
    {K::Refl, "refl", "refl", "Edit7", F::Refl, &SetupTexts::refl, nullptr, "wall reflectivity"},
    {K::EndRefl, "end-refl", "end_refl", "Edit13", F::EndRefl, &SetupTexts::endRefl, nullptr,
     "end-cap reflectivity"},
    {K::H, "h", "h", "Edit9", F::H, &SetupTexts::h, nullptr, "height"},
    {K::D1, "d1", "d1", "Edit3", F::D1, &SetupTexts::d1, nullptr, "lamp shift"},
    {K::D2, "d2", "d2", "Edit8", F::D2, &SetupTexts::d2, nullptr, "rod shift"},
    {K::RodIndex,
     "rod-index",
     {},
     {},
     std::nullopt,
     nullptr,
     &AnalysisOptions::rodIndex,
     "refractive index of the rod"},
    {K::RodAbsorption,
     "rod-absorption",
     {},
     {},
     std::nullopt,
     nullptr,
     &AnalysisOptions::rodAbsorption,
     "absorption of the rod per unit length"},
};

} // namespace

std::span<const ClassicParameter> ClassicParameters() {
    return kParameters;
}

const ClassicParameter* ClassicParameterOf(const StudyParameter& parameter) {
    for (const ClassicParameter& p : kParameters) {
        if (p.kind == parameter.kind) {
            return &p;
        }
    }
    return nullptr;
}

const ClassicParameter* ClassicParameterNamed(std::string_view name) {
    for (const ClassicParameter& p : kParameters) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

const ClassicParameter* TypedParameterWithOption(std::string_view option) {
    for (const ClassicParameter& p : kParameters) {
        if (p.Typed() && option == p.Option()) {
            return &p;
        }
    }
    return nullptr;
}
