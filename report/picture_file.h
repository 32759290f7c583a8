#pragma once

// Pictures written to files: SVG or PNG by the file's name, whole or not at all.

#include <QSize>

#include <functional>
#include <string>

class QPainter;

/// Writes what `paint` draws on a canvas of `size` to `path`: SVG for a name ending in .svg,
/// else PNG, through a temporary file that replaces `path` on success. False with `error` set
/// when it cannot be written.
bool WritePictureFile(const std::string& path, QSize size,
                      const std::function<void(QPainter&, QSize)>& paint, std::string& error);

class QImage;

/// The picture that `write` writes to a PNG file (given its path), read back: for pictures
/// whose writers draw only to files. A null image when it wrote none.
QImage
RenderedPicture(const std::function<bool(const std::string& path, std::string& error)>& write);
