#include "report/picture_file.h"

#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QString>
#include <QSvgGenerator>

bool WritePictureFile(const std::string& path, QSize size,
                      const std::function<void(QPainter&, QSize)>& paint, std::string& error) {
    const QString name = QString::fromStdString(path);
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        error = "cannot write " + path + ": " + file.errorString().toStdString();
        return false;
    }
    bool written = true;
    if (name.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        QPainter painter(&svg);
        paint(painter, size);
    } else {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            paint(painter, size);
        }
        written = image.save(&file, "PNG");
    }
    if (!written || !file.commit()) {
        file.cancelWriting();
        error = "cannot write " + path;
        return false;
    }
    return true;
}
