#include "designer/scene_tree.h"

#include "scene/scene_edit.h"
#include "scene/scene_keys.h"

#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>

#include <cctype>

namespace {

constexpr int kPathRole = Qt::UserRole + 1;

// The group a path belongs to: the path without its last key ("rods.0.thermal.heat_fraction"
// -> "rods.0.thermal"), a wall's point's coordinates in "wall.points"; "height" -> "".
std::string GroupOf(const std::string& path) {
    const std::string points = JoinPath(kWallKey, "points");
    if (path.starts_with(points + '.')) {
        return points;
    }
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(0, dot);
}

// Whether `group` is an element of an array ("lamps.0"), a group of its own at the top.
bool IsElement(const std::string& group) {
    const std::size_t dot = group.find('.');
    return dot != std::string::npos && group.find('.', dot + 1) == std::string::npos &&
           std::isdigit(static_cast<unsigned char>(group[dot + 1]));
}

// "lamps.0" -> "lamp 0"; "rods.0.thermal" -> "thermal".
QString GroupTitle(const std::string& group) {
    if (IsElement(group)) {
        const std::size_t dot = group.find('.');
        std::string singular = group.substr(0, dot);
        if (singular.ends_with('s')) {
            singular.pop_back();
        }
        return QString::fromStdString(singular + ' ' + group.substr(dot + 1));
    }
    return QString::fromStdString(group.substr(group.rfind('.') + 1));
}

// What the items of `inputs` are built for: each field's path, kind and way of editing.
std::vector<std::string> Layout(const std::vector<SceneInput>& inputs) {
    std::vector<std::string> layout;
    for (const SceneInput& input : inputs) {
        layout.push_back(input.path + '|' + std::to_string(static_cast<int>(input.kind)) +
                         (input.editable ? "e" : "") + (input.choices.empty() ? "" : "c"));
    }
    return layout;
}

const QColor kNoteColour(110, 110, 110);
// The width the tree asks for its problems, besides its other columns.
constexpr int kProblemRoom = 120;

} // namespace

SceneTree::SceneTree(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(4);
    setHeaderLabels({QStringLiteral("field"), QStringLiteral("value"), QStringLiteral("unit"),
                     QStringLiteral("problem")});
    // values and units are shown whole: their columns take the width of their contents
    for (int column : {kFieldColumn, kValueColumn, kUnitColumn}) {
        header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    header()->setStretchLastSection(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    connect(this, &QTreeWidget::itemChanged, this, &SceneTree::Edited);
}

QTreeWidgetItem* SceneTree::GroupItem(const std::string& group,
                                      std::map<std::string, QTreeWidgetItem*>& groups) {
    if (group.empty()) {
        return invisibleRootItem();
    }
    if (const auto at = groups.find(group); at != groups.end()) {
        return at->second;
    }
    QTreeWidgetItem* parent =
        IsElement(group) ? invisibleRootItem() : GroupItem(GroupOf(group), groups);
    auto* item = new QTreeWidgetItem(parent, {GroupTitle(group)});
    item->setExpanded(group != JoinPath(kWallKey, "points"));
    groups[group] = item;
    return item;
}

void SceneTree::AddChoice(QTreeWidgetItem* item, const SceneInput& input) {
    auto* box = new QComboBox;
    for (const std::string& choice : input.choices) {
        box->addItem(QString::fromStdString(choice));
    }
    box->setEnabled(input.editable);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const std::string path = input.path;
    connect(box, &QComboBox::currentIndexChanged, this, [this, box, path](int) {
        if (!filling_) {
            emit ChoiceEdited(path, box->currentText());
        }
    });
    setItemWidget(item, kValueColumn, box);
    choices_[path] = box;
}

void SceneTree::Build(const std::vector<SceneInput>& inputs) {
    clear();
    items_.clear();
    choices_.clear();
    general_ = new QTreeWidgetItem(this, {QStringLiteral("scene")});
    std::map<std::string, QTreeWidgetItem*> groups;
    for (const SceneInput& input : inputs) {
        const std::string group = GroupOf(input.path);
        const std::string name = group.empty() ? input.path : input.path.substr(group.size() + 1);
        auto* item = new QTreeWidgetItem(GroupItem(group, groups));
        item->setText(kFieldColumn, QString::fromStdString(name));
        item->setData(kFieldColumn, kPathRole, QString::fromStdString(input.path));
        if (!input.choices.empty()) {
            AddChoice(item, input);
            if (input.kind == InputKind::Number) {
                // a number that could be a name: the number under its choice
                item->setExpanded(true);
                item = new QTreeWidgetItem(item, {QString::fromStdString(input.choice)});
                item->setData(kFieldColumn, kPathRole, QString::fromStdString(input.path));
            }
        }
        if (input.kind == InputKind::Number && input.editable) {
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        }
        items_[input.path] = item;
    }
}

void SceneTree::SetScene(const Scene& scene) {
    filling_ = true;
    const std::vector<SceneInput> inputs = SceneInputs(scene);
    if (std::vector<std::string> layout = Layout(inputs); layout != layout_) {
        Build(inputs);
        layout_ = std::move(layout);
    }
    // Step: the values, units and notes
    notes_.clear();
    for (const SceneInput& input : inputs) {
        QTreeWidgetItem* item = items_.at(input.path);
        QString value = QString::fromStdString(input.value);
        if (input.kind == InputKind::Table) {
            value.replace(QStringLiteral(", "), QStringLiteral("\n")); // file, range, rows
        }
        item->setText(kValueColumn, value);
        item->setText(kUnitColumn, QString::fromStdString(input.unit));
        item->setText(kProblemColumn, {});
        if (QComboBox* box = ChoiceAt(input.path)) {
            box->setCurrentText(QString::fromStdString(input.choice));
        }
        const bool used = input.unused.empty();
        for (int column : {kFieldColumn, kValueColumn, kUnitColumn}) {
            item->setForeground(column, used ? palette().text() : QBrush(kNoteColour));
        }
        if (!used) {
            notes_[input.path] = QString::fromStdString(input.unused);
        }
        item->setToolTip(kValueColumn, value);
    }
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
        // a problem in red; else why the field is not used, in grey
        const auto note = notes_.find(path);
        const bool problem = !texts.isEmpty();
        item->setText(kProblemColumn, problem                ? texts.join(QStringLiteral("; "))
                                      : note != notes_.end() ? note->second
                                                             : QString());
        item->setForeground(kProblemColumn, problem ? QBrush(Qt::red) : QBrush(kNoteColour));
        item->setToolTip(kProblemColumn, item->text(kProblemColumn));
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

QSize SceneTree::sizeHint() const {
    int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width() + kProblemRoom;
    for (int column : {kFieldColumn, kValueColumn, kUnitColumn}) {
        width += std::max(sizeHintForColumn(column), header()->sectionSizeHint(column));
    }
    return {width, QTreeWidget::sizeHint().height()};
}

QComboBox* SceneTree::ChoiceAt(const std::string& path) const {
    const auto at = choices_.find(path);
    return at == choices_.end() ? nullptr : at->second;
}

std::vector<std::string> SceneTree::ChoicePaths() const {
    std::vector<std::string> paths;
    for (const std::string& entry : layout_) {
        if (entry.ends_with('c')) {
            paths.push_back(entry.substr(0, entry.find('|')));
        }
    }
    return paths;
}

void SceneTree::Edited(QTreeWidgetItem* item, int column) {
    if (filling_ || column != kValueColumn) {
        return;
    }
    const QString path = item->data(kFieldColumn, kPathRole).toString();
    if (!path.isEmpty()) {
        emit NumberEdited(path.toStdString(), item->text(kValueColumn));
    }
}
