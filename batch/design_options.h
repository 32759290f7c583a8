#pragma once

// What orvane-batch study and optimise share: the options that type
// the cavity and choose the model (the analysis's own options are read by ParseAnalyseArgs),
// the rows as JSON, the progress line, and files written whole or not at all.

#include "batch/arg_cursor.h"
#include "study/study_model.h"

#include <QJsonArray>
#include <QJsonObject>

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

/// The arguments study and optimise share.
struct DesignArgs {
    StudySetup setup;
    int threads = 0; ///< 0: one per core
    bool json = false;
    bool quiet = false;
    std::vector<std::string> sweepOptions; ///< the sweep's own options given
    std::vector<std::string> analysisArgs; ///< the analysis's options, as given
    std::optional<std::string> scenePath;  ///< --scene: the scene file varied
    std::string classicOption;             ///< the first option that types the classic cavity
    bool modelGiven = false;               ///< --model was given
};

/// The paragraph of study's and optimise's helps on the options they share: the parameters
/// varied, the cavity's, the sweep's and the analysis's options, the threads and the progress.
const char* DesignOptionsHelp();

/// Writes on `err` the notes of the values the setup clamped in `rows` ("orvane-batch: note:
/// refl 1.5 is outside 0 to 1, so 1 is used"), each note once, at most a few, then how many
/// more there are.
void PrintRowNotes(const std::vector<StudyRow>& rows, std::ostream& err);

/// Takes the cursor's option when it is a shared one: returns false when it is not; true
/// when it is, with `error` set when its value is bad.
bool TakeDesignOption(ArgCursor& cursor, DesignArgs& args, std::string& error);

/// Completes the shared arguments once all are read, for a run that varies `varied`: the
/// analysis's options (read by ParseAnalyseArgs; a varied rod-index or rod-absorption makes
/// the rod dielectric), and each model's options only with that model. False, with `error`
/// set, on a problem.
bool FinishDesignArgs(DesignArgs& args, const std::vector<StudyParameter>& varied,
                      std::string& error);

/// Makes the parameters of `varied` scene paths when a scene is given (and refuses classic
/// options with it), or refuses scene paths without one. False, with `error` set, on a problem.
bool ResolveSceneParameters(const DesignArgs& args, std::vector<StudyParameter*> varied,
                            std::string& error);

/// Reads the scene of --scene into args.setup.scene and checks that every varied path names
/// one of its numbers. Returns 0, or the exit status of the problems it wrote to `err`.
int LoadSceneOption(DesignArgs& args, const std::vector<StudyParameter>& varied, std::ostream& err);

/// One row as a JSON object: the varied values, every figure (null when the point did not
/// run) and the messages.
QJsonObject RowJson(StudyModel model, const StudyRow& row);

/// The rows as a JSON array.
QJsonArray RowsJson(StudyModel model, const std::vector<StudyRow>& rows);

/// A progress line on stderr, rewritten in place: "points 37/100, 12 s left". Shown only
/// when stderr is a terminal and `quiet` is false.
class ProgressLine {
  public:
    ProgressLine(const char* what, bool quiet);
    ~ProgressLine();
    /// Shows `done` of `total` (at most ten times a second).
    void Tell(std::size_t done, std::size_t total);

  private:
    const char* what_;
    bool shown_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_;
    std::size_t width_ = 0;
};

/// True when `path` can be written (checked before a long run, nothing left behind); else
/// says why on `err`.
bool CanWrite(const std::string& path, std::ostream& err);

/// Writes `text` to `path` whole or not at all; says why on `err` when it cannot.
bool WriteWhole(const std::string& path, const std::string& text, std::ostream& err);
