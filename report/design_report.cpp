#include "report/design_report.h"

#include "numbers/text_number.h"
#include "report/heat_map.h"
#include "report/picture_file.h"
#include "report/profile_plot.h"
#include "report/scene_picture.h"
#include "report/spectrum_plot.h"
#include "report/thermal_plot.h"
#include "scene/scene_inputs.h"
#include "window/analysis_text.h"

#include <QBuffer>
#include <QByteArray>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QString>

namespace {

// The most numbers a report lists of a polygon's points; the scene file holds them all.
constexpr int kListedPoints = 24;
// Of a page's height under its heading, the most its lines take (the pictures have the rest).
constexpr double kLinesShare = 0.55;
// The smallest text of the lines, in pixels at 150 per inch.
constexpr int kSmallestText = 10;

enum class Page { Inputs, Figures, Map, Spectrum, Thermal };

std::vector<Page> Pages(const DesignReport& r) {
    std::vector<Page> pages = {Page::Inputs, Page::Figures, Page::Map};
    if (!r.result.spectrum.edgesNm.empty()) {
        pages.push_back(Page::Spectrum);
    }
    if (!r.result.thermal.empty() && r.result.thermal.front()) {
        pages.push_back(Page::Thermal);
    }
    return pages;
}

const char* Title(Page page) {
    switch (page) {
    case Page::Inputs:
        return "Inputs and cross-section";
    case Page::Figures:
        return "Figures and paths";
    case Page::Map:
        return "The rod's map and profiles";
    case Page::Spectrum:
        return "Spectra";
    case Page::Thermal:
        return "Thermal lens";
    }
    return "";
}

// The scene's inputs, one "path = value unit" a line.
QStringList InputLines(const Scene& scene) {
    QStringList lines;
    for (const std::string& line : ReportInputLines(scene)) {
        lines << QString::fromStdString(line);
    }
    return lines;
}

QString Reproduce(const DesignReport& r) {
    return QStringLiteral("Orvane %1; %2 rays, seed %3. Reproduce: orvane-batch analyse --scene "
                          "%4 --rays %2 --seed %3")
        .arg(QString::fromStdString(r.version))
        .arg(r.result.rays)
        .arg(r.result.seed)
        .arg(QString::fromStdString(r.source));
}

// The pictures of each page.
QImage CrossSection(const Scene& scene) {
    QImage image(900, 900, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintScene(painter, FitScene(scene, QRectF(10, 10, 880, 880)), scene);
    return image;
}

QImage Profiles(const DesignReport& r) {
    QImage image(kProfilePlotSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintProfiles(painter, kProfilePlotSize, r.result, UnitName(r.scene.unit));
    return image;
}

std::vector<QImage> PageImages(const DesignReport& r, Page page) {
    switch (page) {
    case Page::Inputs:
        return {CrossSection(r.scene)};
    case Page::Figures:
        return {};
    case Page::Map:
        return {RodMapImage(r.result), Profiles(r)};
    case Page::Spectrum:
        return {RenderedPicture([&](const std::string& path, std::string& e) {
            return WriteSpectrumPlot(r.result, r.scene, path, e);
        })};
    case Page::Thermal:
        return {RenderedPicture([&](const std::string& path, std::string& e) {
            return WriteThermalPlot(*r.result.thermal.front(), path, e);
        })};
    }
    return {};
}

QStringList PageLines(const DesignReport& r, Page page) {
    if (page == Page::Inputs) {
        return InputLines(r.scene);
    }
    if (page == Page::Figures) {
        return QString::fromStdString(SceneFiguresText(r.result, r.scene)).split('\n');
    }
    return {};
}

// Draws `lines` in `room`: in the largest font (from 15 pixels down to kSmallestText) in
// which they fit whole in as many columns as the widest leaves room for; the height drawn.
double DrawLines(QPainter& p, QPaintDevice& device, const QStringList& lines, const QRectF& room) {
    constexpr double gap = 24;
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    int columns = 1;
    double step = 0;
    for (int size = 15; size >= kSmallestText; --size) {
        mono.setPixelSize(size);
        const QFontMetricsF metrics(mono, &device);
        double widest = 0;
        for (const QString& line : lines) {
            widest = std::max(widest, metrics.horizontalAdvance(line));
        }
        columns = std::max(1, static_cast<int>((room.width() + gap) / (widest + gap)));
        step = metrics.lineSpacing();
        const auto rows = (lines.size() + columns - 1) / columns;
        if (rows * step <= room.height()) {
            break;
        }
    }
    p.setFont(mono);
    const auto rows = (lines.size() + columns - 1) / columns;
    const double column = room.width() / columns;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QPointF at(room.left() + static_cast<double>(i / rows) * column,
                         room.top() + static_cast<double>(i % rows) * step);
        p.drawText(QRectF(at, QSizeF(column, step)), Qt::AlignLeft | Qt::TextDontClip, lines[i]);
    }
    return static_cast<double>(rows) * step;
}

bool WritePdf(const DesignReport& r, QIODevice& device) {
    QPdfWriter pdf(&device);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(150);
    pdf.setTitle(QStringLiteral("Orvane cavity report: %1").arg(QString::fromStdString(r.source)));
    pdf.setCreator(QStringLiteral("Orvane %1").arg(QString::fromStdString(r.version)));
    QPainter p;
    if (!p.begin(&pdf)) {
        return false;
    }
    const QRectF page(0, 0, pdf.width(), pdf.height());
    const std::vector<Page> pages = Pages(r);
    for (std::size_t k = 0; k < pages.size(); ++k) {
        if (k > 0) {
            pdf.newPage();
        }
        // Step: the heading and the line to reproduce it
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(30);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(0, 0, page.width(), 44), Qt::AlignLeft,
                   QString::number(k + 1) + ". " + QString::fromUtf8(Title(pages[k])));
        font.setPixelSize(15);
        font.setBold(false);
        p.setFont(font);
        p.drawText(QRectF(0, 46, page.width(), 40), Qt::TextWordWrap, Reproduce(r));
        double y = 100;

        // Step: the lines, whole, in as many columns as fit
        const QStringList lines = PageLines(r, pages[k]);
        if (!lines.isEmpty()) {
            const QRectF room(0, y, page.width(), kLinesShare * (page.height() - y));
            y += DrawLines(p, pdf, lines, room) + 20;
        }

        // Step: the pictures, one under the other, scaled to what is left
        const std::vector<QImage> images = PageImages(r, pages[k]);
        for (const QImage& image : images) {
            if (image.isNull()) {
                continue;
            }
            const double room = (page.height() - y) / static_cast<double>(images.size());
            const QSizeF size =
                QSizeF(image.size()).scaled(page.width(), room - 10, Qt::KeepAspectRatio);
            p.drawImage(QRectF(QPointF((page.width() - size.width()) / 2, y), size), image);
            y += size.height() + 10;
        }
    }
    return p.end();
}

QByteArray Html(const DesignReport& r) {
    const auto escaped = [](const QString& text) { return text.toHtmlEscaped(); };
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>"
                                  "Orvane cavity report: %1</title></head><body>\n")
                       .arg(escaped(QString::fromStdString(r.source)));
    html += QStringLiteral("<p>%1</p>\n").arg(escaped(Reproduce(r)));
    const std::vector<Page> pages = Pages(r);
    for (std::size_t k = 0; k < pages.size(); ++k) {
        html += QStringLiteral("<h2>%1. %2</h2>\n")
                    .arg(k + 1)
                    .arg(escaped(QString::fromUtf8(Title(pages[k]))));
        const QStringList lines = PageLines(r, pages[k]);
        if (!lines.isEmpty()) {
            html += QStringLiteral("<pre>%1</pre>\n").arg(escaped(lines.join('\n')));
        }
        for (const QImage& image : PageImages(r, pages[k])) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            html += QStringLiteral("<p><img alt=\"%1\" style=\"max-width:100%\" "
                                   "src=\"data:image/png;base64,%2\"></p>\n")
                        .arg(escaped(QString::fromUtf8(Title(pages[k]))),
                             QString::fromLatin1(png.toBase64()));
        }
    }
    html += QStringLiteral("</body></html>\n");
    return html.toUtf8();
}

} // namespace

std::vector<std::string> ReportInputLines(const Scene& scene) {
    std::vector<std::string> lines;
    const std::string points = "wall.points.";
    std::size_t listed = 0;
    for (const SceneInput& input : SceneInputs(scene)) {
        if (input.path.starts_with(points) && ++listed > 2 * kListedPoints) {
            continue;
        }
        std::string line = input.path + " = " + input.value;
        if (!input.unit.empty()) {
            line += " " + input.unit;
        }
        if (!input.unused.empty()) {
            line += " (" + input.unused + ")";
        }
        lines.push_back(std::move(line));
    }
    if (listed > 2 * kListedPoints) {
        lines.push_back("... " + std::to_string(scene.wall.points.size()) +
                        " wall points in all (the scene file holds every one)");
    }
    return lines;
}

std::vector<std::string> ReportPages(const DesignReport& report) {
    std::vector<std::string> titles;
    for (Page page : Pages(report)) {
        titles.emplace_back(Title(page));
    }
    return titles;
}

bool WriteDesignReport(const DesignReport& report, const std::string& path, std::string& error) {
    const QString name = QString::fromStdString(path);
    const bool pdf = name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
    if (!pdf && !name.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) &&
        !name.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive)) {
        error = "cannot write " + path + ": a report's name ends in .pdf or .html";
        return false;
    }
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        error = "cannot write " + path + ": " + file.errorString().toStdString();
        return false;
    }
    const bool written = pdf ? WritePdf(report, file) : file.write(Html(report)) >= 0;
    if (!written || !file.commit()) {
        file.cancelWriting();
        error = "cannot write " + path;
        return false;
    }
    return true;
}
