#pragma once

// A driver that works the main window the way a user could: it types generated texts into the
// fields, ticks the check boxes and presses the buttons with click(), in random order, and after
// every step checks what the window must always satisfy. From the picture's menu it also opens
// the designer on the accepted cavity and works it with the designer driver
// (designer_driver.h) before closing it again. The decisions come from a Choices source, so the
// same driver runs from a seeded engine (window_fuzz) or from a coverage-guided fuzzer's bytes
// (window_libfuzzer).

#include "cavity/cavity_state.h"
#include "window/file_chooser.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

class TForm1;
class RecordingSeam;
class PictureMenu;
class QLineEdit;
struct ShownMessage;

/// Where the driver's decisions come from.
class Choices {
  public:
    virtual ~Choices() = default;
    /// A number in [0, n); n > 0.
    virtual std::uint64_t Below(std::uint64_t n) = 0;
    /// A number in [0, 1).
    virtual double Unit() = 0;
    /// True when there is nothing left to decide with (a fuzzer's input used up).
    virtual bool Exhausted() const { return false; }

    bool Chance(double p) { return Unit() < p; }
    double Uniform(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    template <class T, std::size_t N> const T& Pick(const T (&items)[N]) { return items[Below(N)]; }
};

/// Decisions from std::mt19937_64 with a given seed.
class SeededChoices : public Choices {
  public:
    explicit SeededChoices(std::uint64_t seed) : engine_(seed) {}
    std::uint64_t Below(std::uint64_t n) override { return engine_() % n; }
    double Unit() override { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }

  private:
    std::mt19937_64 engine_;
};

/// Decisions read from a byte string; once it is used up every decision is 0.
class ByteChoices : public Choices {
  public:
    ByteChoices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint64_t Below(std::uint64_t n) override;
    double Unit() override;
    bool Exhausted() const override { return pos_ >= size_; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

/// File names prepared by the driver in place of the file dialogs.
class PreparedFiles : public FileChooser {
  public:
    QString SavePath(QWidget*, const FileKind&) override { return save; }
    QString OpenPath(QWidget*, const FileKind&) override { return open; }
    QString save;
    QString open;
};

/// An invariant that did not hold.
struct Violation {
    std::string what;
};

/// Counts of what a run did.
struct DriverStats {
    long steps = 0;
    long setups = 0;
    long setupsPassed = 0;
    long setupsStoppedByConversion = 0;
    long autoSweeps = 0;
    long manualSweeps = 0;
    long sweepsRefused = 0;
    long resets = 0;
    long panelPresses = 0;
    long panelWrites = 0;
    long panelMessages = 0;
    long messages = 0;
    long repaints = 0;
    long plainSweepComparisons = 0;
    long repeatedSweeps = 0;
    long designSaves = 0;        ///< designs saved and read back
    long designsReopened = 0;    ///< saved designs opened over other texts
    long designFiles = 0;        ///< generated design files opened
    long designFilesRefused = 0; ///< of those, refused with a box
    long designSavesRefused = 0; ///< saves to a place that cannot be written
    long analyses = 0;           ///< analysis dialogs opened
    long analysesFinished = 0;   ///< runs that ended with their figures
    long analysesCancelled = 0;  ///< runs that ended cancelled
    long analysesClosed = 0;     ///< dialogs closed while their run went on
    long analysisOptionsRefused = 0;
    long designerVisits = 0;        ///< designers opened from the picture's menu and closed
    long designerSteps = 0;         ///< designer driver steps taken in them
    long designerClosesRefused = 0; ///< closes with unsaved changes answered by Cancel
    long designerClosedUnsaved = 0; ///< closed with unsaved changes discarded
    double slowestSeconds = 0;
    std::string slowestStep;
    double lastPressSeconds = 0; ///< of the most recent press, 0 for a step without one
};

class WindowDriver {
  public:
    /// Works `form`, whose messages go to `seam`. A handler that takes longer than
    /// `handlerBoundSeconds` is a violation.
    WindowDriver(TForm1& form, RecordingSeam& seam, Choices& choices, double handlerBoundSeconds);

    /// One action and the checks after it. Throws Violation.
    void Step();

    const DriverStats& Stats() const { return stats_; }
    /// The most recent actions, oldest first, each as one line.
    const std::deque<std::string>& Recent() const { return recent_; }
    /// The window's texts and boxes when the current setup was last pressed, and every action
    /// since; enough to replay a finding by hand.
    QString Replay() const;
    /// Called before each button press with the step's description, and after it.
    std::function<void(const std::string&)> beforePress;
    std::function<void()> afterPress;

  private:
    struct Snapshot {
        std::map<QString, QString> texts;
        bool button2Enabled = false;
        bool boxes[4] = {};
        CavityState state;
        std::size_t messages = 0;
        long black = 0;
        bool showsDiagram = false;
    };

    // actions
    void TypeParameter();
    void TypeProfile();
    void TypeBoundary();
    void TypeEdit6();
    void TypePanelField();
    void TypePanelCase();
    void SetBoxes();
    void Press(const char* button);
    void Repaint();
    // the picture menu's actions (menu_actions.cpp)
    void SaveDesign();
    void OpenDesignFile();
    void RunAnalysis();
    void VisitDesigner();
    PictureMenu& Menu() const;
    /// Runs `action` as a handler: timed, under the watchdog, its boxes checked.
    void Handle(const QString& what, const std::function<void()>& action);
    /// The boxes shown since `before`, counted, each of a kind the window shows.
    std::vector<ShownMessage> CheckedMessages(const Snapshot& before);
    QString DesignFieldText(const char* key);

    // texts
    QString Number(double v);
    QString Exact(double v);
    QString EdgeText();
    QString HeightOrReflEdge(const QString& field);
    QString HostileText();
    QString ParameterText(const QString& field);
    QString Edit6Text();
    QString PanelText();
    bool Type(const QString& field, const QString& text);

    // checks
    Snapshot Take() const;
    std::vector<ShownMessage> NewMessages(const Snapshot& before) const;
    void CheckAlways();
    void CheckSetup(const Snapshot& before, const std::vector<ShownMessage>& shown);
    void CheckSweep(const Snapshot& before, const std::vector<ShownMessage>& shown);
    void CheckReset(const Snapshot& before, const std::vector<ShownMessage>& shown);
    void CheckPanel(const Snapshot& before, const std::vector<ShownMessage>& shown);
    void CheckNothingChanged(const Snapshot& before, const char* what);
    void CheckAgainstPlainSweep(const Snapshot& before);
    [[noreturn]] void Fail(const QString& what) const;
    void Require(bool condition, const QString& what) const {
        if (!condition) {
            Fail(what);
        }
    }

    QLineEdit* Edit(const QString& name) const;
    QString Text(const QString& name) const;
    bool InOk() const;
    void Log(const QString& line);
    /// Adds `more` to the most recent action's line.
    void AddToLog(const QString& more);

    TForm1& form_;
    RecordingSeam& seam_;
    Choices& ch_;
    double bound_;
    DriverStats stats_;
    std::deque<std::string> recent_;
    QStringList sinceSetup_;
    QString atSetup_;
    // the inputs and labels of the last sweep that wrote its labels
    std::string lastSweepInputs_;
    QStringList lastSweepLabels_;
    // design files and the analysis dialog's files
    QTemporaryDir dir_;
    PreparedFiles files_;
};

/// True when the two states hold the same numbers, bit for bit, and the same Cutoff.
bool SameState(const CavityState& x, const CavityState& y);

/// The text with control characters escaped and the middle of a long text left out.
std::string Shown(const QString& text);

/// Before the QApplication: the offscreen platform unless another is chosen, and Qt's notes on
/// missing OpenType support and on what the platform does not support (raising and grabbing,
/// which say nothing about the window) kept out of the output.
void PrepareQtForDriver();
