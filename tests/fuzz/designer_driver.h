#pragma once

// A driver that works a cavity designer the way a user could: numbers typed (good, bad, huge
// and not numbers), names chosen in the tree's boxes, bodies dragged with the mouse, lamps, rods
// and tubes added and removed, wall shapes changed, undo and redo, scenes opened (good, broken,
// missing) and saved (to writable and unwritable places), points imported, analyses let run or
// cancelled at random moments, and reports exported to unwritable places; the designer's invariants
// checked after every step. Its decisions come from a Choices source, so that designer_fuzz runs it
// alone and the window driver runs it on the designer that the picture menu opens.
//
// Invariants: the tree shows the scene as it stands (its numbers and its choices); a message is one
// line; undoing every edit gives back the scene the driver began with; a finished run's fractions
// are finite and sum to 1; a refused scene has no final figures.

#include "window_driver.h"

#include "scene/scene.h"

#include <QString>
#include <QTemporaryDir>

#include <string>

class DesignerWindow;

/// The example scene `name` ("flow_tube.json") of the repository's examples folder.
Scene ExampleScene(const QString& name);

class DesignerDriver {
  public:
    /// Works `window` with decisions from `choices`: small runs (4,000 rays, a preview of 500),
    /// unsaved changes discarded when asked, a fixed size, shown. Its scene now is the one
    /// that undoing every edit must give back.
    DesignerDriver(DesignerWindow& window, Choices& choices);

    /// One action and the checks after it; an empty text when every invariant holds, else what
    /// failed.
    std::string Step();
    /// Undoes every edit and redoes them again; an empty text when that gives back the scene
    /// the driver began with and then the scene as it stood, else what failed.
    std::string CheckHistory();
    /// What the last step did, in a few words.
    const std::string& LastAction() const { return last_; }
    /// Steps taken.
    long Steps() const { return steps_; }

  private:
    std::uint64_t Below(std::uint64_t n) { return n > 0 ? ch_.Below(n) : 0; }
    void TypeNumber();
    void Drag();
    void Choose();
    void AddOrRemove();
    void OpenOrSave();
    void Open(const QString& path);
    void Import();
    std::string Check();

    DesignerWindow& window_;
    Choices& ch_;
    QTemporaryDir dir_;
    Scene start_;
    std::string last_;
    long steps_ = 0;
    long checks_ = 0;
};
