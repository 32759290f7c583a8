#pragma once

// A study's rows as a table of texts: the varied parameters, every figure, the messages. The
// same table is written as CSV (exact numbers) and as aligned text (rounded for reading).

#include "study/study_model.h"

#include <string>
#include <vector>

/// Column names and one row of cells per point; a figure the point does not have is "".
struct StudyTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};

/// The messages of a row in one cell, separated by "; ".
std::string JoinedMessages(const StudyRow& row);

/// How a table writes its figures.
enum class TableStyle {
    Exact,   ///< the shortest text that reads back exactly, one column per figure
    Reading, ///< fixed decimals (3 for the sweep, whose tallies are cut to thousandths; 5 for
             ///< the analysis), each half-width joined to its value: "0.49210 ± 0.00178"
};

/// The figures a table of `rows` of `model` has, as indices into AllFigureNames(model): every
/// one of FigureNames(model), then each of the others (watts, heat, lens) that a row has.
std::vector<std::size_t> TableFigures(StudyModel model, const std::vector<StudyRow>& rows);

/// The table of `rows` of a study of `varied` by `model`: the varied values as their own texts,
/// the figures of TableFigures (a figure a row lacks is ""), the messages.
StudyTable MakeStudyTable(StudyModel model, const std::vector<StudyParameter>& varied,
                          const std::vector<StudyRow>& rows, TableStyle style = TableStyle::Exact);

/// The table as CSV (RFC 4180): a header line, one line per row, CRLF line ends, fields
/// with a comma, a quote or a line break quoted and their quotes doubled.
std::string CsvText(const StudyTable& table);

/// The table as aligned text: columns separated by two spaces, numbers right-aligned, the
/// last column (the messages) left-aligned and not padded; "-" for an empty figure.
std::string AlignedText(const StudyTable& table);
