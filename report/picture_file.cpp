#include "report/picture_file.h"

#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QString>
#include <QSvgGenerator>
#include <QTemporaryDir>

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

QImage
RenderedPicture(const std::function<bool(const std::string& path, std::string& error)>& write) {
    QTemporaryDir dir;
    if (!dir.isValid()) {
        return {};
    }
    const std::string path = dir.filePath(QStringLiteral("picture.png")).toStdString();
    std::string error;
    if (!write(path, error)) {
        return {};
    }
    return QImage(QString::fromStdString(path));
}
