#include "window/design_file.h"

#include <QDir>
#include <QFile>

#include <string>
#include <vector>

namespace {

// Where the window's design keeps each text and box of the core's, by where the core's keeps
// it: a parameter's text (nullptr for Npnt), Cutoff and Oval, Auto and Use Lambert.
struct TextMember {
    std::string SetupTexts::*core;
    QString Design::*window;
};
const TextMember kTextMembers[] = {
    {&SetupTexts::a, &Design::a},       {&SetupTexts::b, &Design::b},
    {&SetupTexts::r1, &Design::r1},     {&SetupTexts::r2, &Design::r2},
    {&SetupTexts::refl, &Design::refl}, {&SetupTexts::endRefl, &Design::endRefl},
    {&SetupTexts::h, &Design::h},       {&SetupTexts::d1, &Design::d1},
    {&SetupTexts::d2, &Design::d2},     {nullptr, &Design::npnt},
};

struct BoxMember {
    bool SetupTexts::*setupBox;
    bool CavityDesign::*designBox;
    bool Design::*window;
};
const BoxMember kBoxMembers[] = {
    {&SetupTexts::cutoff, nullptr, &Design::cutoff},
    {&SetupTexts::oval, nullptr, &Design::oval},
    {nullptr, &CavityDesign::automatic, &Design::automatic},
    {nullptr, &CavityDesign::lambert, &Design::lambert},
};

std::vector<DesignText> Texts() {
    std::vector<DesignText> texts;
    for (const DesignTextEntry& e : DesignTextEntries()) {
        for (const TextMember& m : kTextMembers) {
            if (m.core == e.setupText) {
                texts.push_back({e.key.data(), e.field.data(), m.window});
            }
        }
    }
    Q_ASSERT(texts.size() == DesignTextEntries().size()); // one member each, in the same order
    return texts;
}

std::vector<DesignBox> Boxes() {
    std::vector<DesignBox> boxes;
    for (const DesignBoxEntry& e : DesignBoxEntries()) {
        for (const BoxMember& m : kBoxMembers) {
            if (m.setupBox == e.setupBox && m.designBox == e.designBox) {
                boxes.push_back({e.key.data(), e.box.data(), m.window});
            }
        }
    }
    Q_ASSERT(boxes.size() == DesignBoxEntries().size());
    return boxes;
}

// A field's text, unit for unit (QString::fromUtf16 would drop a leading byte order mark).
QString FieldText(const std::string& text) {
    const std::u16string units = DesignTextToUtf16(text);
    return QString(reinterpret_cast<const QChar*>(units.data()),
                   static_cast<qsizetype>(units.size()));
}

std::string CoreText(const QString& text) {
    return DesignTextFromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                   static_cast<std::size_t>(text.size())));
}

std::filesystem::path FilePath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString ForUser(const QString& path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

std::span<const DesignText> DesignTexts() {
    static const std::vector<DesignText> texts = Texts();
    return texts;
}

std::span<const DesignBox> DesignBoxes() {
    static const std::vector<DesignBox> boxes = Boxes();
    return boxes;
}

CavityDesign CoreDesign(const Design& design) {
    CavityDesign core;
    for (std::size_t i = 0; i < DesignTexts().size(); ++i) {
        DesignTextEntries()[i].In(core) = CoreText(design.*DesignTexts()[i].text);
    }
    for (std::size_t i = 0; i < DesignBoxes().size(); ++i) {
        DesignBoxEntries()[i].In(core) = design.*DesignBoxes()[i].checked;
    }
    return core;
}

Design WindowDesign(const CavityDesign& design) {
    Design window;
    for (std::size_t i = 0; i < DesignTexts().size(); ++i) {
        window.*DesignTexts()[i].text = FieldText(DesignTextEntries()[i].In(design));
    }
    for (std::size_t i = 0; i < DesignBoxes().size(); ++i) {
        window.*DesignBoxes()[i].checked = DesignBoxEntries()[i].In(design);
    }
    return window;
}

QByteArray DesignJson(const Design& design) {
    return QByteArray::fromStdString(DesignFileJson(CoreDesign(design)));
}

std::optional<Design> ParseDesign(const QByteArray& json, QString& problem) {
    std::string why;
    const std::optional<CavityDesign> design = ParseDesignFile(
        std::string_view(json.constData(), static_cast<std::size_t>(json.size())), why);
    if (!design) {
        problem = QString::fromStdString(why);
        return std::nullopt;
    }
    return WindowDesign(*design);
}

std::optional<Design> ReadDesign(const QString& path, QString& problem) {
    std::string why;
    const std::optional<CavityDesign> design = ReadDesignFile(FilePath(path), why);
    if (!design) {
        problem = QStringLiteral("Cannot open the design %1: %2")
                      .arg(ForUser(path), QString::fromStdString(why));
        return std::nullopt;
    }
    return WindowDesign(*design);
}

bool WriteDesign(const QString& path, const Design& design, QString& problem) {
    std::string why;
    if (WriteDesignFile(FilePath(path), CoreDesign(design), why)) {
        return true;
    }
    problem = QStringLiteral("Cannot save the design %1: %2")
                  .arg(ForUser(path), QString::fromStdString(why));
    return false;
}
