#include "scene/spectral_csv.h"

#include "scene/json_text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

/// The largest table read, in bytes.
constexpr std::size_t kLargestTable = 16 * 1024 * 1024;

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(Trimmed(line.substr(start, comma - start)));
        if (comma == std::string_view::npos) {
            return fields;
        }
        start = comma + 1;
    }
}

std::optional<double> Number(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end || text.empty()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<SpectralTable> ParseSpectralCsv(std::string_view text, const std::string& name,
                                              SpectralUse use, Problems& problems) {
    const std::size_t before = problems.size();
    const auto refuse = [&](int line, const std::string& why) {
        problems.push_back(
            {ProblemKind::Input,
             ShownText(name + (line > 0 ? ", line " + std::to_string(line) : "") + ": " + why,
                       std::string_view::npos)});
    };
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3); // a byte-order mark
    }
    if (text.find('\0') != std::string_view::npos) {
        refuse(0, "it is not a CSV text file");
        return std::nullopt;
    }
    SpectralTable table;
    bool header = false;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = Trimmed(text.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::vector<std::string_view> fields = Fields(line);

        // Step: the header names the wavelength and the value's unit
        if (!header) {
            header = true;
            const std::string column = fields.size() == 2 ? std::string(fields[1]) : "";
            const std::optional<SpectralColumn> named = SpectralColumnNamed(column);
            if (fields.size() != 2 || fields[0] != "wavelength_nm" || !named ||
                !ColumnFits(*named, use)) {
                refuse(lineNumber, "the header must be wavelength_nm,<column> with the column " +
                                       ColumnChoices(use) + " (it is \"" + ShownText(line) + "\")");
                return std::nullopt;
            }
            table.column = *named;
            continue;
        }

        // Step: a row, its wavelength above the one before
        if (fields.size() != 2) {
            refuse(lineNumber, "a row must be two numbers, wavelength_nm," +
                                   std::string(SpectralColumnName(table.column)) + " (it has " +
                                   std::to_string(fields.size()) + " fields)");
            continue;
        }
        const std::optional<double> nm = Number(fields[0]);
        const std::optional<double> value = Number(fields[1]);
        if (!nm || !std::isfinite(*nm) || !(*nm > 0)) {
            refuse(lineNumber, "the wavelength must be a finite number greater than 0 (it is \"" +
                                   ShownText(fields[0]) + "\")");
            continue;
        }
        if (!value || !std::isfinite(*value)) {
            refuse(lineNumber,
                   "the value must be a finite number (it is \"" + ShownText(fields[1]) + "\")");
            continue;
        }
        if (*value < 0) {
            refuse(lineNumber,
                   "the value must not be negative (it is " + ShownText(fields[1]) + ")");
            continue;
        }
        if (table.column == SpectralColumn::Reflectance && *value > 1) {
            refuse(lineNumber,
                   "a reflectance must be at most 1 (it is " + ShownText(fields[1]) + ")");
            continue;
        }
        if (!table.wavelengthNm.empty() && !(*nm > table.wavelengthNm.back())) {
            refuse(lineNumber,
                   std::string("the wavelengths must increase from row to row (") +
                       ShownText(fields[0]) +
                       (*nm == table.wavelengthNm.back() ? " is repeated)"
                                                         : " comes after a longer one)"));
            continue;
        }
        table.wavelengthNm.push_back(*nm);
        table.value.push_back(*value);
    }
    if (!header) {
        refuse(0, "it has no header (wavelength_nm,<column>) and no rows");
    } else if (problems.size() == before && table.wavelengthNm.empty()) {
        refuse(0, "it has a header but no rows");
    }
    if (problems.size() != before) {
        return std::nullopt;
    }
    return table;
}

std::optional<SpectralTable> ReadSpectralCsv(const std::string& path, SpectralUse use,
                                             Problems& problems) {
    const auto refuse = [&](const std::string& why) {
        problems.push_back(
            {ProblemKind::Input,
             "cannot read the table \"" + ShownText(path, std::string_view::npos) + "\": " + why});
        return std::nullopt;
    };
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return refuse("it is a folder");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return refuse(std::strerror(errno != 0 ? errno : ENOENT));
    }
    std::string text;
    char buffer[1 << 16];
    while (in && text.size() <= kLargestTable) {
        in.read(buffer, sizeof buffer);
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    if (text.size() > kLargestTable) {
        return refuse("it is larger than " + std::to_string(kLargestTable) + " bytes");
    }
    std::optional<SpectralTable> table = ParseSpectralCsv(text, path, use, problems);
    if (table) {
        table->file = std::filesystem::absolute(path, error).lexically_normal().string();
    }
    return table;
}
