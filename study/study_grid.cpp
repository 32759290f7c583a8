#include "study/study_grid.h"

#include "numbers/text_number.h"
#include "study/parameters.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace {

std::string KnownNames() {
    std::string names;
    for (const ClassicParameter& p : ClassicParameters()) {
        names += (names.empty() ? "" : ", ") + std::string(p.name);
    }
    return names;
}

// "PARAM=V1:V2[:V3]" split at '=' and ':' into the parameter and `parts` texts.
std::optional<StudyParameter> SplitSpec(std::string_view text, std::size_t parts,
                                        std::vector<std::string_view>& pieces, std::string& error,
                                        std::string_view form) {
    const auto eq = text.find('=');
    if (eq == std::string_view::npos) {
        error = "'" + std::string(text) + "' is not PARAM=" + std::string(form);
        return std::nullopt;
    }
    const std::string_view name = text.substr(0, eq);
    std::optional<StudyParameter> parameter = ParameterNamed(name);
    if (!parameter && IsScenePathName(name)) {
        parameter = StudyParameter::ScenePath(std::string(name));
    }
    if (!parameter) {
        error = "unknown parameter '" + std::string(name) + "' (known: " + KnownNames() +
                ", or a scene's path such as wall.b with --scene)";
        return std::nullopt;
    }
    std::string_view rest = text.substr(eq + 1);
    pieces.clear();
    for (;;) {
        const auto colon = rest.find(':');
        pieces.push_back(rest.substr(0, colon));
        if (colon == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(colon + 1);
    }
    if (pieces.size() != parts) {
        error = "'" + std::string(text) + "' is not PARAM=" + std::string(form);
        return std::nullopt;
    }
    return parameter;
}

std::optional<double> Bound(std::string_view text, std::string_view what, std::string& error) {
    const std::optional<double> v = TextToFloat(text);
    if (!v) {
        error = std::string(what) + " '" + std::string(text) + "' is not a number";
    }
    return v;
}

} // namespace

std::string_view ParameterName(const StudyParameter& parameter) {
    if (parameter.kind == ParameterKind::Scene) {
        return parameter.path;
    }
    const ClassicParameter* classic = ClassicParameterOf(parameter);
    return classic ? classic->name : std::string_view();
}

std::string_view ParameterMeaning(const StudyParameter& parameter) {
    const ClassicParameter* classic = ClassicParameterOf(parameter);
    return classic ? classic->meaning : std::string_view();
}

std::optional<StudyParameter> ParameterNamed(std::string_view name) {
    if (const ClassicParameter* classic = ClassicParameterNamed(name)) {
        return classic->Parameter();
    }
    return std::nullopt;
}

bool IsScenePathName(std::string_view name) {
    if (name.find('.') != std::string_view::npos) {
        return true;
    }
    for (std::string_view top : {"height", "version"}) {
        if (name == top) {
            return true;
        }
    }
    return false;
}

StudyParameter AsScenePath(const StudyParameter& parameter) {
    return StudyParameter::ScenePath(std::string(ParameterName(parameter)));
}

bool IsAnalysisParameter(const StudyParameter& parameter) {
    const ClassicParameter* classic = ClassicParameterOf(parameter);
    return !classic || !classic->Typed();
}

ParameterValue MakeValue(const StudyParameter& parameter, double value) {
    char buffer[64];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    double rounded = value;
    std::from_chars(buffer, written.ptr, rounded);
    if (rounded == 0) {
        rounded = 0; // no "-0"
    }
    return {parameter, rounded, ShortestText(rounded)};
}

ParameterValue AxisValue(const StudyAxis& axis, int index) {
    if (axis.count <= 1) {
        return MakeValue(axis.parameter, axis.from);
    }
    // std::lerp is exact at both ends and monotonic in between.
    const double t = static_cast<double>(index) / static_cast<double>(axis.count - 1);
    return MakeValue(axis.parameter, std::lerp(axis.from, axis.to, t));
}

std::optional<StudyAxis> ParseStudyAxis(std::string_view text, std::string& error) {
    std::vector<std::string_view> pieces;
    const auto parameter = SplitSpec(text, 3, pieces, error, "FROM:TO:COUNT");
    if (!parameter) {
        return std::nullopt;
    }
    const auto from = Bound(pieces[0], "FROM", error);
    const auto to = from ? Bound(pieces[1], "TO", error) : std::nullopt;
    if (!to) {
        return std::nullopt;
    }
    int count = 0;
    const std::string_view c = pieces[2];
    const auto [end, problem] = std::from_chars(c.data(), c.data() + c.size(), count);
    if (problem != std::errc() || end != c.data() + c.size() || count < 1 ||
        static_cast<std::size_t>(count) > kMostStudyPoints) {
        error = "COUNT '" + std::string(c) + "' is not a whole number from 1 to " +
                std::to_string(kMostStudyPoints);
        return std::nullopt;
    }
    return StudyAxis{*parameter, *from, *to, count};
}

std::optional<ParameterRange> ParseParameterRange(std::string_view text, std::string& error) {
    std::vector<std::string_view> pieces;
    const auto parameter = SplitSpec(text, 2, pieces, error, "LO:HI");
    if (!parameter) {
        return std::nullopt;
    }
    const auto low = Bound(pieces[0], "LO", error);
    const auto high = low ? Bound(pieces[1], "HI", error) : std::nullopt;
    if (!high) {
        return std::nullopt;
    }
    if (*low > *high) {
        error = "'" + std::string(text) + "': LO is above HI";
        return std::nullopt;
    }
    return ParameterRange{*parameter, *low, *high};
}

std::string RepeatedParameterProblem(const std::vector<StudyParameter>& parameters) {
    for (auto p = parameters.begin(); p != parameters.end(); ++p) {
        if (std::find(std::next(p), parameters.end(), *p) != parameters.end()) {
            return "the parameter " + std::string(ParameterName(*p)) + " is varied twice";
        }
    }
    return {};
}

std::size_t StudyGrid::Size() const {
    std::size_t size = axes.empty() ? 0 : 1;
    for (const StudyAxis& axis : axes) {
        size *= static_cast<std::size_t>(axis.count);
    }
    return size;
}

std::vector<ParameterValue> StudyGrid::Point(std::size_t index) const {
    std::vector<ParameterValue> values(axes.size());
    for (std::size_t k = axes.size(); k-- > 0;) { // the last axis varies fastest
        const auto count = static_cast<std::size_t>(axes[k].count);
        values[k] = AxisValue(axes[k], static_cast<int>(index % count));
        index /= count;
    }
    return values;
}

std::vector<StudyParameter> StudyGrid::Parameters() const {
    std::vector<StudyParameter> parameters;
    for (const StudyAxis& axis : axes) {
        parameters.push_back(axis.parameter);
    }
    return parameters;
}

std::string GridProblem(const std::vector<StudyAxis>& axes) {
    if (axes.empty() || axes.size() > 2) {
        return "give one or two --vary";
    }
    const StudyGrid grid{axes};
    if (std::string repeated = RepeatedParameterProblem(grid.Parameters()); !repeated.empty()) {
        return repeated;
    }
    if (grid.Size() > kMostStudyPoints) {
        return "the grid has " + std::to_string(grid.Size()) + " points; at most " +
               std::to_string(kMostStudyPoints) + " are run";
    }
    return {};
}
