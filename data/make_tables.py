#!/usr/bin/env python3
"""Rebuild the spectral tables in this folder from a local copy of the
refractiveindex.info database (https://github.com/polyanskiy/refractiveindex.info-database,
CC0 1.0).  Reads only local files; nothing is fetched.

    python3 data/make_tables.py /path/to/refractiveindex.info-database [out_dir]

Conversions (lambda is the vacuum wavelength):
  absorption coefficient   alpha = 4 pi k / lambda
  reflectance from air at normal incidence
                           R = ((n-1)^2 + k^2) / ((n+1)^2 + k^2)
Only the source's own wavelengths are written (no interpolation).
"""
import math
import os
import sys

DB_LICENCE = ("CC0 1.0 Universal public domain dedication of the refractiveindex.info database "
              "by Mikhail Polyanskiy (stated in the database's README.md and in each data file)")
R_FORMULA = ("R = ((n-1)^2+k^2)/((n+1)^2+k^2) at normal incidence from air (n0 = 1), "
             "from the tabulated n and k; wavelength_nm = 1000 x the tabulated wavelength in um")

TABLES = [
    dict(
        out="water_absorption.csv",
        book="H2O", page="Segelstein",
        title="Absorption coefficient of pure liquid water",
        source=("D. J. Segelstein, The complex refractive index of water, Master's thesis (1981), "
                "hdl.handle.net/10355/11599 "
                "(a continuation of G. M. Hale and M. R. Querry, Appl. Opt. 12, 555 (1973)); "
                "tabulated n,k read from GitHub polyanskiy/refractiveindex.info-database, "
                "database/data-nk/main/H2O/Segelstein.yml (the file notes liquid water at 25 C)"),
        column="alpha_per_cm",
        units="wavelength in nm; alpha_per_cm in 1/cm",
        conversion=("alpha = 4 pi k / lambda, with lambda in cm (lambda_cm = lambda_um x 1e-4); "
                    "wavelength_nm = 1000 x the tabulated wavelength in um, rounded to 0.0001 nm"),
        lo_nm=199.9, hi_nm=1700.0, kind="alpha",
        notes="source rows between 199.9 and 1700 nm kept as they are; no interpolation",
    ),
    dict(
        out="silver_reflectance.csv",
        book="Ag", page="McPeak",
        title="Normal-incidence reflectance of evaporated silver against air",
        source=("K. M. McPeak, S. V. Jayanti, S. J. P. Kress, S. Meyer, S. Iotti, A. Rossinelli, "
                "D. J. Norris, Plasmonic films can easily be better: rules and recipes, "
                "ACS Photonics 2, 326-333 (2015), doi:10.1021/ph5004237 (Ag thermally evaporated "
                "at 50 A/s, template stripped from Si); tabulated n,k read from GitHub "
                "polyanskiy/refractiveindex.info-database, database/data-nk/main/Ag/McPeak.yml"),
        column="reflectance",
        units="wavelength in nm; reflectance as a fraction (0..1)",
        conversion=R_FORMULA,
        lo_nm=0.0, hi_nm=1e9, kind="R",
        notes="all source rows (300-1700 nm, 10 nm steps); a bare fresh film, so real coated or aged walls reflect less",
    ),
    dict(
        out="aluminium_reflectance.csv",
        book="Al", page="McPeak",
        title="Normal-incidence reflectance of evaporated aluminium against air",
        source=("K. M. McPeak, S. V. Jayanti, S. J. P. Kress, S. Meyer, S. Iotti, A. Rossinelli, "
                "D. J. Norris, Plasmonic films can easily be better: rules and recipes, "
                "ACS Photonics 2, 326-333 (2015), doi:10.1021/ph5004237 (Al thermally evaporated "
                "at 150 A/s, template stripped from Si); tabulated n,k read from GitHub "
                "polyanskiy/refractiveindex.info-database, database/data-nk/main/Al/McPeak.yml"),
        column="reflectance",
        units="wavelength in nm; reflectance as a fraction (0..1)",
        conversion=R_FORMULA,
        lo_nm=0.0, hi_nm=1e9, kind="R",
        notes=("all source rows (150-1700 nm, 5 nm steps); the source has no rows between "
               "1355 and 1430 nm; a bare fresh film, so real oxidised or coated walls differ"),
    ),
    dict(
        out="gold_reflectance.csv",
        book="Au", page="McPeak",
        title="Normal-incidence reflectance of evaporated gold against air",
        source=("K. M. McPeak, S. V. Jayanti, S. J. P. Kress, S. Meyer, S. Iotti, A. Rossinelli, "
                "D. J. Norris, Plasmonic films can easily be better: rules and recipes, "
                "ACS Photonics 2, 326-333 (2015), doi:10.1021/ph5004237 (Au thermally evaporated "
                "at 10 A/s, template stripped from Si); tabulated n,k read from GitHub "
                "polyanskiy/refractiveindex.info-database, database/data-nk/main/Au/McPeak.yml"),
        column="reflectance",
        units="wavelength in nm; reflectance as a fraction (0..1)",
        conversion=R_FORMULA,
        lo_nm=0.0, hi_nm=1e9, kind="R",
        notes="all source rows (300-1700 nm, 10 nm steps); a bare fresh film",
    ),
]


def find_page(db_root, book, page):
    """The page's YAML file in either layout of the database."""
    candidates = [
        os.path.join(db_root, "database", "data-nk", "main", book, page + ".yml"),
        os.path.join(db_root, "database", "data", "main", book, "nk", page + ".yml"),
    ]
    for path in candidates:
        if os.path.isfile(path):
            return path
    raise FileNotFoundError("no %s/%s in %s" % (book, page, db_root))


def read_tabulated_nk(path):
    """Rows (wavelength_um, n, k) of the first 'tabulated nk' block."""
    rows = []
    inside = False
    with open(path, encoding="utf-8") as f:
        for line in f:
            s = line.strip()
            if s.startswith("- type:"):
                if inside:
                    break
                inside = s.endswith("tabulated nk")
                continue
            if not inside or not s or s.startswith("data:"):
                continue
            parts = s.split()
            try:
                values = [float(p) for p in parts]
            except ValueError:
                if rows:
                    break
                continue
            if len(values) != 3:
                raise ValueError("%s: expected 3 numbers in %r" % (path, s))
            rows.append(tuple(values))
    if not rows:
        raise ValueError("%s: no tabulated nk rows" % path)
    return rows


def positional(x, significant):
    """x written without an exponent, to the given significant digits."""
    if x == 0.0:
        return "0"
    decimals = max(0, significant - 1 - int(math.floor(math.log10(abs(x)))))
    text = "%.*f" % (decimals, x)
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    return text


def wavelength_text(um):
    text = "%.4f" % (um * 1000.0)
    return text.rstrip("0").rstrip(".")


def build(table, db_root, out_dir):
    rows = read_tabulated_nk(find_page(db_root, table["book"], table["page"]))
    out = []
    for um, n, k in rows:
        nm = um * 1000.0
        if nm < table["lo_nm"] or nm > table["hi_nm"]:
            continue
        if table["kind"] == "alpha":
            value = positional(4.0 * math.pi * k / (um * 1e-4), 6)
        else:
            r = ((n - 1.0) ** 2 + k * k) / ((n + 1.0) ** 2 + k * k)
            value = "%.5f" % r
        out.append((wavelength_text(um), value))
    previous = -1.0
    for w, v in out:
        assert float(w) > previous, "wavelengths must increase: %s" % w
        previous = float(w)
        assert math.isfinite(float(v)) and float(v) >= 0.0
        if table["kind"] == "R":
            assert float(v) <= 1.0
    path = os.path.join(out_dir, table["out"])
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("# %s\n" % table["title"])
        f.write("# Source: %s\n" % table["source"])
        f.write("# Licence: %s\n" % DB_LICENCE)
        f.write("# Units: %s\n" % table["units"])
        f.write("# Conversion: %s\n" % table["conversion"])
        f.write("# Rows: %d, %s to %s nm; %s\n" % (len(out), out[0][0], out[-1][0], table["notes"]))
        f.write("wavelength_nm,%s\n" % table["column"])
        for w, v in out:
            f.write("%s,%s\n" % (w, v))
    return path, len(out), out[0][0], out[-1][0]


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    db_root = argv[1]
    out_dir = argv[2] if len(argv) > 2 else os.path.dirname(os.path.abspath(__file__))
    for table in TABLES:
        path, count, first, last = build(table, db_root, out_dir)
        print("%s: %d rows, %s-%s nm" % (path, count, first, last))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
