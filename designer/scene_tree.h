#pragma once

// The designer's table of the scene's inputs: every field by its path, grouped by the part it
// belongs to, with its unit; numbers editable in place, names (a shape, a model, an emission,
// the end faces, a transmission's kind) chosen from the names the scene file allows, tables
// named with their ranges; the problems of the scene beside the fields they name (no boxes),
// and a field the scene does not use marked as such.

#include "scene/problem.h"
#include "scene/scene.h"
#include "scene/scene_inputs.h"

#include <QTreeWidget>

#include <map>
#include <string>
#include <vector>

class QComboBox;

class SceneTree : public QTreeWidget {
    Q_OBJECT

  public:
    explicit SceneTree(QWidget* parent = nullptr);

    /// Shows the inputs of `scene` (rebuilt when its fields changed, else updated in place).
    void SetScene(const Scene& scene);
    /// Shows each of `problems` beside the fields it names; a problem that names none goes to
    /// the top line.
    void ShowProblems(const Problems& problems);
    /// Shows `problem` beside the field at `path` (a text that is not a number).
    void ShowFieldProblem(const std::string& path, const QString& problem);
    /// The item of the field at `path` (of a number that is also a choice, the number's), or
    /// nullptr.
    QTreeWidgetItem* ItemAt(const std::string& path) const;
    /// The box of the choice at `path`, or nullptr.
    QComboBox* ChoiceAt(const std::string& path) const;
    /// Wide enough for the fields, values and units whole, and some of the problems.
    QSize sizeHint() const override;
    /// The paths of the choices shown, in order.
    std::vector<std::string> ChoicePaths() const;
    /// The columns.
    static constexpr int kFieldColumn = 0;
    static constexpr int kValueColumn = 1;
    static constexpr int kUnitColumn = 2;
    static constexpr int kProblemColumn = 3;

  signals:
    /// The value at `path` was edited to `text`.
    void NumberEdited(const std::string& path, const QString& text);
    /// The choice at `path` was set to `name`.
    void ChoiceEdited(const std::string& path, const QString& name);

  private:
    void Edited(QTreeWidgetItem* item, int column);
    void Build(const std::vector<SceneInput>& inputs);
    QTreeWidgetItem* GroupItem(const std::string& group,
                               std::map<std::string, QTreeWidgetItem*>& groups);
    void AddChoice(QTreeWidgetItem* item, const SceneInput& input);

    std::map<std::string, QTreeWidgetItem*> items_;
    std::map<std::string, QComboBox*> choices_;
    std::map<std::string, QString> notes_; ///< why a field is not used
    std::vector<std::string> layout_;      ///< what the items were built for
    QTreeWidgetItem* general_ = nullptr;   ///< the scene's own problems
    bool filling_ = false;
};
