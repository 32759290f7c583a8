#pragma once

// Spectral tables as CSV: comment lines starting with '#', a header `wavelength_nm,<column>`,
// then one row per wavelength, strictly increasing. Every problem names the file and line.

#include "scene/problem.h"
#include "scene/spectrum.h"

#include <optional>
#include <string>
#include <string_view>

/// The table in the CSV text `text`, read for `use`; `name` names it in messages. Adds an
/// Input problem for each fault: not CSV, a header that is not wavelength_nm and a column that
/// fits `use`, a value that is not a finite number, a negative value (or a reflectance above
/// 1), wavelengths not greater than 0, unsorted or repeated; nothing is returned then.
std::optional<SpectralTable> ParseSpectralCsv(std::string_view text, const std::string& name,
                                              SpectralUse use, Problems& problems);

/// The table in the CSV file at `path` (its `file` set to the absolute path), as
/// ParseSpectralCsv; a file that cannot be read is an Input problem.
std::optional<SpectralTable> ReadSpectralCsv(const std::string& path, SpectralUse use,
                                             Problems& problems);
