#include "window/design_file.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

constexpr DesignText kTexts[] = {
    {"a", "Edit1", &Design::a},       {"b", "Edit2", &Design::b},
    {"d1", "Edit3", &Design::d1},     {"d2", "Edit8", &Design::d2},
    {"r1", "Edit4", &Design::r1},     {"r2", "Edit5", &Design::r2},
    {"refl", "Edit7", &Design::refl}, {"end_refl", "Edit13", &Design::endRefl},
    {"h", "Edit9", &Design::h},       {"npnt", "Edit6", &Design::npnt},
};

constexpr DesignBox kBoxes[] = {
    {"auto", "CheckBox1", &Design::automatic},
    {"lambert", "CheckBox2", &Design::lambert},
    {"cutoff", "CheckBox3", &Design::cutoff},
    {"oval", "CheckBox4", &Design::oval},
};

const QLatin1String kVersionKey("version");

QString Quoted(const char* key) {
    return QStringLiteral("\"%1\"").arg(QLatin1String(key));
}

QString ForUser(const QString& path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

std::span<const DesignText> DesignTexts() {
    return kTexts;
}

std::span<const DesignBox> DesignBoxes() {
    return kBoxes;
}

QByteArray DesignJson(const Design& design) {
    QJsonObject object;
    for (const DesignText& t : kTexts) {
        object.insert(QLatin1String(t.key), design.*t.text);
    }
    for (const DesignBox& b : kBoxes) {
        object.insert(QLatin1String(b.key), design.*b.checked);
    }
    object.insert(kVersionKey, kDesignVersion);
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<Design> ParseDesign(const QByteArray& json, QString& problem) {
    // The JSON reader takes a backslash before any byte as that byte's Latin-1 character, so
    // a byte that is not UTF-8 after a backslash would come in as another text: the whole file
    // must be UTF-8 first.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    if (const QString text = utf8(json); utf8.hasError()) {
        problem = QStringLiteral("it is not UTF-8 text");
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        problem = QStringLiteral("it is not JSON (%1 at character %2)")
                      .arg(error.errorString())
                      .arg(error.offset);
        return std::nullopt;
    }
    if (!document.isObject()) {
        problem = QStringLiteral("it is not a JSON object");
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const auto missing = [&](const char* key) {
        if (object.contains(QLatin1String(key))) {
            return false;
        }
        problem = QStringLiteral("%1 is missing").arg(Quoted(key));
        return true;
    };

    if (missing("version")) {
        return std::nullopt;
    }
    const QJsonValue version = object.value(kVersionKey);
    if (!version.isDouble() || version.toDouble() != kDesignVersion) {
        problem = QStringLiteral("\"version\" must be %1, the version this Orvane opens")
                      .arg(kDesignVersion);
        return std::nullopt;
    }
    Design design;
    for (const DesignText& t : kTexts) {
        if (missing(t.key)) {
            return std::nullopt;
        }
        const QJsonValue value = object.value(QLatin1String(t.key));
        if (!value.isString()) {
            problem = QStringLiteral("%1 must be a text in quotes").arg(Quoted(t.key));
            return std::nullopt;
        }
        if (value.toString().size() > kLongestDesignText) {
            problem = QStringLiteral("%1 is longer than a field holds (%2 characters)")
                          .arg(Quoted(t.key))
                          .arg(kLongestDesignText);
            return std::nullopt;
        }
        design.*t.text = value.toString();
    }
    for (const DesignBox& b : kBoxes) {
        if (missing(b.key)) {
            return std::nullopt;
        }
        const QJsonValue value = object.value(QLatin1String(b.key));
        if (!value.isBool()) {
            problem = QStringLiteral("%1 must be true or false").arg(Quoted(b.key));
            return std::nullopt;
        }
        design.*b.checked = value.toBool();
    }
    return design;
}

std::optional<Design> ReadDesign(const QString& path, QString& problem) {
    const QString intro = QStringLiteral("Cannot open the design %1: ").arg(ForUser(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = intro + file.errorString();
        return std::nullopt;
    }
    // one byte more than a design may have tells a larger file, whatever its kind
    const QByteArray json = file.read(kLargestDesign + 1);
    if (file.error() != QFileDevice::NoError) {
        problem = intro + file.errorString();
        return std::nullopt;
    }
    if (json.size() > kLargestDesign) {
        problem = intro + QStringLiteral("it is larger than 1 MB");
        return std::nullopt;
    }
    QString why;
    std::optional<Design> design = ParseDesign(json, why);
    if (!design) {
        problem = intro + why;
    }
    return design;
}

bool WriteDesign(const QString& path, const Design& design, QString& problem) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(DesignJson(design)) >= 0 && file.commit()) {
        return true;
    }
    problem =
        QStringLiteral("Cannot save the design %1: %2").arg(ForUser(path), file.errorString());
    file.cancelWriting();
    return false;
}
