#include "designer/scene_tree.h"

#include "numbers/text_number.h"
#include "scene/scene_edit.h"
#include "scene/scene_paths.h"

#include <QHeaderView>

namespace {

constexpr int kPathRole = Qt::UserRole + 1;

// The group a path belongs to: "lamps.0.x" -> "lamps.0", "wall.points.3.1" -> "wall.points",
// "caps.reflectance" -> "caps", "height" -> "".
std::string GroupOf(const std::string& path) {
    const std::size_t dot = path.find('.');
    if (dot == std::string::npos) {
        return {};
    }
    const std::string head = path.substr(0, dot);
    if (head == "lamps" || head == "rods" || head == "tubes") {
        return path.substr(0, path.find('.', dot + 1));
    }
    if (path.starts_with("wall.points.")) {
        return "wall.points";
    }
    return head;
}

// "lamps.0" -> "lamp 0"; "wall.points" -> "wall points".
QString GroupTitle(const std::string& group) {
    for (const auto& [plural, singular] :
         {std::pair{"lamps.", "lamp "}, std::pair{"rods.", "rod "}, std::pair{"tubes.", "tube "}}) {
        if (group.starts_with(plural)) {
            return QString::fromUtf8(singular) +
                   QString::fromStdString(group.substr(std::string(plural).size()));
        }
    }
    return group == "wall.points" ? QStringLiteral("wall points") : QString::fromStdString(group);
}

} // namespace

QString UnitOfPath(const std::string& path, LengthUnit unit) {
    const std::string last = path.substr(path.rfind('.') + 1);
    const QString length = QString::fromUtf8(UnitName(unit));
    static const char* const lengths[] = {"x", "y", "radius", "a", "b", "height", "inner", "outer"};
    for (const char* name : lengths) {
        if (last == name) {
            return length;
        }
    }
    if (path.starts_with("wall.points.")) {
        return length;
    }
    if (last == "absorption" || last == "glass_absorption" || last == "fill_absorption") {
        return QStringLiteral("1/") + length;
    }
    if (last == "electrical_power") {
        return QStringLiteral("W");
    }
    if (last == "coolant_temperature_c") {
        return QStringLiteral("\u00b0C");
    }
    if (last.ends_with("_nm") || last == "from" || last == "to") {
        return QStringLiteral("nm");
    }
    if (last == "temperature") {
        return QStringLiteral("K");
    }
    return {};
}

SceneTree::SceneTree(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(4);
    setHeaderLabels({QStringLiteral("field"), QStringLiteral("value"), QStringLiteral("unit"),
                     QStringLiteral("problem")});
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setStretchLastSection(true);
    setColumnWidth(kValueColumn, 90);
    setColumnWidth(2, 40);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    connect(this, &QTreeWidget::itemChanged, this, &SceneTree::Edited);
}

void SceneTree::SetScene(const Scene& scene) {
    filling_ = true;
    std::vector<std::string> paths;
    std::vector<double> values;
    ForEachSceneNumber(scene, [&](const std::string& path, double value) {
        paths.push_back(path);
        values.push_back(value);
    });
    if (paths != paths_) {
        // Step: the items anew, grouped by part
        clear();
        items_.clear();
        general_ = new QTreeWidgetItem(this, {QStringLiteral("scene")});
        general_->setFirstColumnSpanned(false);
        std::map<std::string, QTreeWidgetItem*> groups;
        for (const std::string& path : paths) {
            const std::string group = GroupOf(path);
            QTreeWidgetItem* parentItem = nullptr;
            if (!group.empty()) {
                auto [at, made] = groups.emplace(group, nullptr);
                if (made) {
                    at->second = new QTreeWidgetItem(this, {GroupTitle(group)});
                    at->second->setExpanded(group != "wall.points");
                }
                parentItem = at->second;
            }
            const std::string name = group.empty() ? path : path.substr(group.size() + 1);
            auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(this);
            item->setText(0, QString::fromStdString(name));
            item->setData(0, kPathRole, QString::fromStdString(path));
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            items_[path] = item;
        }
        paths_ = paths;
    }
    // Step: the values and units
    for (std::size_t i = 0; i < paths.size(); ++i) {
        QTreeWidgetItem* item = items_.at(paths[i]);
        item->setText(kValueColumn, QString::fromStdString(ShortestText(values[i])));
        item->setText(2, UnitOfPath(paths[i], scene.unit));
        item->setText(kProblemColumn, {});
    }
    general_->setText(kValueColumn, QString::fromUtf8(UnitName(scene.unit)));
    general_->setText(2, QStringLiteral("unit"));
    filling_ = false;
}

void SceneTree::ShowProblems(const Problems& problems) {
    filling_ = true;
    std::vector<bool> placed(problems.size(), false);
    for (const auto& [path, item] : items_) {
        QStringList texts;
        for (std::size_t k = 0; k < problems.size(); ++k) {
            const std::vector<std::string> found = ProblemsAt({problems[k]}, path);
            if (!found.empty()) {
                texts << QString::fromStdString(problems[k].message);
                placed[k] = true;
            }
        }
        item->setText(kProblemColumn, texts.join(QStringLiteral("; ")));
        item->setForeground(kProblemColumn, Qt::red);
        item->setToolTip(kProblemColumn, texts.join(QLatin1Char('\n')));
    }
    QStringList rest;
    for (std::size_t k = 0; k < problems.size(); ++k) {
        if (!placed[k]) {
            rest << QString::fromStdString(problems[k].message);
        }
    }
    general_->setText(kProblemColumn, rest.join(QStringLiteral("; ")));
    general_->setForeground(kProblemColumn, Qt::red);
    filling_ = false;
}

void SceneTree::ShowFieldProblem(const std::string& path, const QString& problem) {
    if (QTreeWidgetItem* item = ItemAt(path)) {
        filling_ = true;
        item->setText(kProblemColumn, problem);
        item->setForeground(kProblemColumn, Qt::red);
        filling_ = false;
    }
}

QTreeWidgetItem* SceneTree::ItemAt(const std::string& path) const {
    const auto at = items_.find(path);
    return at == items_.end() ? nullptr : at->second;
}

void SceneTree::Edited(QTreeWidgetItem* item, int column) {
    if (filling_ || column != kValueColumn) {
        return;
    }
    const QString path = item->data(0, kPathRole).toString();
    if (!path.isEmpty()) {
        emit NumberEdited(path.toStdString(), item->text(kValueColumn));
    }
}
