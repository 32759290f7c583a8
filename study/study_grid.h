#pragma once

// The parameters a study varies and the grid of their values: one axis gives a line of points,
// two give a grid in which the first axis varies slowest.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// What kind of number a study varies: a field of the classic cavity, a parameter of the
/// classic cavity's rod for the physical analysis, or any number of a scene by its path.
enum class ParameterKind { A, B, R1, R2, Refl, EndRefl, H, D1, D2, RodIndex, RodAbsorption, Scene };

/// A number a study varies: a classic parameter, or a scene's number ("wall.b", "lamps.0.x").
struct StudyParameter {
    ParameterKind kind = ParameterKind::A;
    std::string path; ///< Scene: the number's path in the scene

    static const StudyParameter A, B, R1, R2, Refl, EndRefl, H, D1, D2, RodIndex, RodAbsorption;
    /// The scene's number at `path`.
    static StudyParameter ScenePath(std::string path) { return {ParameterKind::Scene, path}; }

    friend bool operator==(const StudyParameter&, const StudyParameter&) = default;
};
inline const StudyParameter StudyParameter::A{ParameterKind::A, {}};
inline const StudyParameter StudyParameter::B{ParameterKind::B, {}};
inline const StudyParameter StudyParameter::R1{ParameterKind::R1, {}};
inline const StudyParameter StudyParameter::R2{ParameterKind::R2, {}};
inline const StudyParameter StudyParameter::Refl{ParameterKind::Refl, {}};
inline const StudyParameter StudyParameter::EndRefl{ParameterKind::EndRefl, {}};
inline const StudyParameter StudyParameter::H{ParameterKind::H, {}};
inline const StudyParameter StudyParameter::D1{ParameterKind::D1, {}};
inline const StudyParameter StudyParameter::D2{ParameterKind::D2, {}};
inline const StudyParameter StudyParameter::RodIndex{ParameterKind::RodIndex, {}};
inline const StudyParameter StudyParameter::RodAbsorption{ParameterKind::RodAbsorption, {}};

/// The most points one study runs.
inline constexpr std::size_t kMostStudyPoints = 10'000;

/// The parameter's name on the command line ("end-refl", or a scene's path "wall.b"); a view
/// into `parameter` for a scene's number.
std::string_view ParameterName(const StudyParameter& parameter);

/// What a classic parameter means ("semi-minor axis"); empty for a scene's number.
std::string_view ParameterMeaning(const StudyParameter& parameter);

/// The classic parameter with that name, or nothing.
std::optional<StudyParameter> ParameterNamed(std::string_view name);

/// Whether `name` can only be a scene's path (it has a '.' or is a top-level key of a scene).
bool IsScenePathName(std::string_view name);

/// The study's parameters read as a scene's paths: every classic name becomes the path of the
/// same text (so that "b" is looked up, and refused, in the scene).
StudyParameter AsScenePath(const StudyParameter& parameter);

/// True for rod-index and rod-absorption, which only the physical analysis reads.
bool IsAnalysisParameter(const StudyParameter& parameter);

/// One value of a parameter: the number and the shortest text that reads back as exactly it.
struct ParameterValue {
    StudyParameter parameter = StudyParameter::A;
    double value = 0;
    std::string text;
};

/// `value` rounded to 15 significant digits, so that a grid step such as 8 + 0.1 reads "8.1",
/// with its shortest text.
ParameterValue MakeValue(const StudyParameter& parameter, double value);

/// COUNT values from FROM to TO, both included and evenly spaced (FROM alone when COUNT is 1).
struct StudyAxis {
    StudyParameter parameter = StudyParameter::A;
    double from = 0;
    double to = 0;
    int count = 1;
};

/// The value at `index` (0 .. count - 1) of `axis`.
ParameterValue AxisValue(const StudyAxis& axis, int index);

/// Reads "PARAM=FROM:TO:COUNT"; on a problem returns nothing and sets `error`.
std::optional<StudyAxis> ParseStudyAxis(std::string_view text, std::string& error);

/// A closed interval of one parameter, LO <= HI.
struct ParameterRange {
    StudyParameter parameter = StudyParameter::A;
    double low = 0;
    double high = 0;
};

/// Reads "PARAM=LO:HI"; on a problem returns nothing and sets `error`.
std::optional<ParameterRange> ParseParameterRange(std::string_view text, std::string& error);

/// Why these parameters cannot be varied together (a repeated parameter), or empty.
std::string RepeatedParameterProblem(const std::vector<StudyParameter>& parameters);

/// The points of one or two axes, the first axis varying slowest.
struct StudyGrid {
    std::vector<StudyAxis> axes;

    /// The number of points: the product of the counts.
    std::size_t Size() const;
    /// The values of point `index`, one per axis, in the axes' order.
    std::vector<ParameterValue> Point(std::size_t index) const;
    /// The varied parameters, in the axes' order.
    std::vector<StudyParameter> Parameters() const;
};

/// Why `axes` do not make a grid (none, more than two, a repeated parameter, more than
/// kMostStudyPoints points), or empty.
std::string GridProblem(const std::vector<StudyAxis>& axes);
