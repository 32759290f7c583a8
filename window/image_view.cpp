#include "window/image_view.h"

#include <QPainter>
#include <QSvgRenderer>

QImage RenderDiagram(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QSvgRenderer renderer(QStringLiteral(":/diagram.svg"));
    {
        QPainter painter(&image);
        renderer.render(&painter, QRectF(0, 0, width, height));
    }
    // Threshold to exactly two colours: anything darker than mid-grey is black.
    for (int row = 0; row < height; ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int column = 0; column < width; ++column) {
            line[column] = qGray(line[column]) < 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        }
    }
    return image;
}

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::Prepare() {
    canvas_.Prepare(width(), height());
    showsDiagram_ = false;
}

void TImage::Clear() {
    if (showsDiagram_) {
        canvas_.Prepare(width(), height());
        showsDiagram_ = false;
    }
    canvas_.Clear();
}

QImage TImage::Picture() const {
    if (showsDiagram_) {
        if (diagram_.size() != size()) {
            diagram_ = RenderDiagram(width(), height());
        }
        return diagram_;
    }
    QImage image(canvas_.Width(), canvas_.Height(), QImage::Format_RGB32);
    const auto& pixels = canvas_.Pixels();
    for (int row = 0; row < canvas_.Height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        const std::uint8_t* source =
            pixels.data() + static_cast<std::size_t>(row) * canvas_.Width();
        for (int column = 0; column < canvas_.Width(); ++column) {
            line[column] = source[column] ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        }
    }
    return image;
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.drawImage(0, 0, Picture());
}
