#pragma once

// Design files for the window fuzz driver: good ones written in the many ways JSON allows, and
// the bad ones a user may meet (truncated, wrong types, missing keys, huge numbers, deep
// nesting, bytes that are not UTF-8, too large, not JSON at all).

#include "window/design_file.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class Choices;

/// What a reader must make of a design file.
enum class DesignVerdict {
    Accept, ///< a design, exactly `design`
    Refuse, ///< not a design
    Either, ///< `design` or refused, as the JSON reader's own limits allow (deep nesting)
};

/// A generated design file.
struct DesignFileCase {
    QByteArray bytes;
    QString kind; ///< a few words: "truncated", "wrong type for h", ...
    DesignVerdict verdict = DesignVerdict::Refuse;
    std::optional<Design> design; ///< the design it holds, unless refused
};

/// A random design: each text from `text(key)` (the file's key: "a", ..., "npnt"), boxes at
/// random.
Design RandomDesign(Choices& ch, const std::function<QString(const char* key)>& text);

/// A design file of a random kind, good or bad, with field texts from `text`.
DesignFileCase GenerateDesignFile(Choices& ch, const std::function<QString(const char* key)>& text);
