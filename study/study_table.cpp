#include "study/study_table.h"

#include "numbers/text_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>

// CSV is written here rather than with a library: the writer is a dozen lines of RFC 4180
// (quote a field holding a comma, a quote or a line break; double its quotes), the reading
// side is any standard CSV reader, and no CSV library is among the project's packages.

namespace {

std::string NumberText(double v, int decimals) {
    if (decimals < 0) {
        return ShortestText(v);
    }
    char buffer[400];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
    return written.ec == std::errc() ? std::string(buffer, written.ptr) : ShortestText(v);
}

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (char ch : text) {
        quoted += ch;
        if (ch == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

// The characters of UTF-8 text: its bytes that do not continue a character.
std::size_t Width(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char ch) {
        return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    }));
}

} // namespace

std::string JoinedMessages(const StudyRow& row) {
    std::string joined;
    for (const std::string& m : row.messages) {
        joined += (joined.empty() ? "" : "; ") + m;
    }
    return joined;
}

std::vector<std::size_t> TableFigures(StudyModel model, const std::vector<StudyRow>& rows) {
    std::vector<std::size_t> shown;
    for (std::size_t k = 0; k < AllFigureNames(model).size(); ++k) {
        const bool had = k < FigureNames(model).size() ||
                         std::any_of(rows.begin(), rows.end(), [&](const StudyRow& row) {
                             return !std::isnan(FigureAt(row, k));
                         });
        if (had) {
            shown.push_back(k);
        }
    }
    return shown;
}

StudyTable MakeStudyTable(StudyModel model, const std::vector<StudyParameter>& varied,
                          const std::vector<StudyRow>& rows, TableStyle style) {
    const bool reading = style == TableStyle::Reading;
    const int decimals = !reading ? -1 : model == StudyModel::Analyse ? 5 : 3;
    // A half-width's column is the one after its value's ("rod", "rod_half_width").
    const std::vector<std::string>& names = AllFigureNames(model);
    const std::vector<std::size_t> figures = TableFigures(model, rows);
    auto joined = [&](std::size_t k) { return reading && names[k].ends_with("_half_width"); };

    StudyTable table;
    for (StudyParameter p : varied) {
        table.header.emplace_back(ParameterName(p));
    }
    for (std::size_t k : figures) {
        if (!joined(k)) {
            table.header.push_back(names[k]);
        }
    }
    table.header.emplace_back("messages");

    for (const StudyRow& row : rows) {
        std::vector<std::string> cells;
        for (const ParameterValue& v : row.values) {
            cells.push_back(v.text);
        }
        for (std::size_t k : figures) {
            const double v = FigureAt(row, k);
            const std::string text = std::isnan(v) ? "" : NumberText(v, decimals);
            if (!joined(k)) {
                cells.push_back(text);
            } else if (!text.empty()) {
                cells.back() += " \u00b1 " + text;
            }
        }
        cells.push_back(JoinedMessages(row));
        table.rows.push_back(std::move(cells));
    }
    return table;
}

std::string CsvText(const StudyTable& table) {
    std::string csv;
    auto line = [&](const std::vector<std::string>& cells) {
        for (std::size_t k = 0; k < cells.size(); ++k) {
            csv += (k ? "," : "") + CsvField(cells[k]);
        }
        csv += "\r\n";
    };
    line(table.header);
    for (const auto& row : table.rows) {
        line(row);
    }
    return csv;
}

std::string AlignedText(const StudyTable& table) {
    const std::size_t columns = table.header.size();
    auto shown = [](const std::string& cell) { return cell.empty() ? std::string("-") : cell; };
    std::vector<std::size_t> width(columns, 0);
    for (std::size_t k = 0; k + 1 < columns; ++k) {
        width[k] = Width(table.header[k]);
        for (const auto& row : table.rows) {
            width[k] = std::max(width[k], Width(shown(row[k])));
        }
    }
    std::string text;
    auto line = [&](const std::vector<std::string>& cells, bool header) {
        std::string out;
        for (std::size_t k = 0; k < columns; ++k) {
            if (k + 1 == columns) {
                out += cells[k]; // the messages: left-aligned, not padded
            } else {
                const std::string cell = header ? cells[k] : shown(cells[k]);
                const std::string pad(width[k] - Width(cell), ' ');
                out += pad + cell + "  ";
            }
        }
        while (!out.empty() && out.back() == ' ') {
            out.pop_back();
        }
        text += out + "\n";
    };
    line(table.header, true);
    for (const auto& row : table.rows) {
        line(row, false);
    }
    return text;
}
