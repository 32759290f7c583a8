#pragma once

// The parameters a study varies and the grid of their values: one axis gives a line of points,
// two give a grid in which the first axis varies slowest.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// A parameter of the cavity (or, for the physical analysis, of the rod) that a study varies.
enum class StudyParameter { A, B, R1, R2, Refl, EndRefl, H, D1, D2, RodIndex, RodAbsorption };

/// The most points one study runs.
inline constexpr std::size_t kMostStudyPoints = 10'000;

/// The parameter's name on the command line ("end-refl").
std::string_view ParameterName(StudyParameter parameter);

/// The parameter with that name, or nothing.
std::optional<StudyParameter> ParameterNamed(std::string_view name);

/// True for rod-index and rod-absorption, which only the physical analysis reads.
bool IsAnalysisParameter(StudyParameter parameter);

/// One value of a parameter: the number and the shortest text that reads back as exactly it.
struct ParameterValue {
    StudyParameter parameter = StudyParameter::A;
    double value = 0;
    std::string text;
};

/// `value` rounded to 15 significant digits, so that a grid step such as 8 + 0.1 reads "8.1",
/// with its shortest text.
ParameterValue MakeValue(StudyParameter parameter, double value);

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
