#pragma once

// The designer's table of the scene's numbers: every number by its path, grouped by the part
// it belongs to, with its unit, editable in place, and the problems of the scene beside the
// fields they name (no boxes).

#include "scene/problem.h"
#include "scene/scene.h"

#include <QTreeWidget>

#include <map>
#include <string>

/// The unit of the number at `path` of a scene in `unit`: "mm", "1/mm", "W", "°C", ... or "".
QString UnitOfPath(const std::string& path, LengthUnit unit);

class SceneTree : public QTreeWidget {
    Q_OBJECT

  public:
    explicit SceneTree(QWidget* parent = nullptr);

    /// Shows the numbers of `scene` (rebuilt when its paths changed, else updated in place).
    void SetScene(const Scene& scene);
    /// Shows each of `problems` beside the fields it names; a problem that names none goes to
    /// the top line.
    void ShowProblems(const Problems& problems);
    /// Shows `problem` beside the field at `path` (a text that is not a number).
    void ShowFieldProblem(const std::string& path, const QString& problem);
    /// The item of the number at `path`, or nullptr.
    QTreeWidgetItem* ItemAt(const std::string& path) const;
    /// The column of the values.
    static constexpr int kValueColumn = 1;
    /// The column of the problems.
    static constexpr int kProblemColumn = 3;

  signals:
    /// The value at `path` was edited to `text`.
    void NumberEdited(const std::string& path, const QString& text);

  private:
    void Edited(QTreeWidgetItem* item, int column);

    std::map<std::string, QTreeWidgetItem*> items_;
    std::vector<std::string> paths_;
    QTreeWidgetItem* general_ = nullptr; ///< the scene's own problems
    bool filling_ = false;
};
