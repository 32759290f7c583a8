#include "batch/analyse_scene.h"

#include "scene/scene_file.h"
#include "window/analysis_text.h"

#include <QJsonDocument>

#include <ostream>

bool WriteSceneOption(const std::optional<std::string>& path, const Scene& scene,
                      std::ostream& err) {
    std::string problem;
    if (path && !WriteSceneFile(*path, scene, problem)) {
        err << "orvane-batch: " << problem << '\n';
        return false;
    }
    return true;
}

int RunSceneAnalyse(const AnalyseArgs& args, std::ostream& out, std::ostream& err) {
    // Step: the scene, every problem named
    const SceneReading reading = ReadSceneFile(*args.scene);
    if (!reading.scene) {
        for (const Problem& p : reading.problems) {
            err << "orvane-batch: " << *args.scene << ": " << p.message << '\n';
        }
        return ExitStatus(reading.problems);
    }
    const Scene& scene = *reading.scene;
    if (!WriteSceneOption(args.saveScene, scene, err)) {
        return 3;
    }

    // Step: the analysis
    AnalysisResult result;
    try {
        result = AnalyseScene(scene, args.options);
    } catch (const ProblemError& e) {
        for (const Problem& p : e.problems()) {
            err << "orvane-batch: " << p.message << '\n';
        }
        return e.ExitStatus();
    }
    if (!result.targetReached) {
        err << "orvane-batch: the target error was not reached within " << result.rays << " rays\n";
    }

    // Step: the figures and the map
    if (args.json) {
        const QJsonObject json = AnalysisJson(result, scene, QStringLiteral("scene"), {}, false);
        out << QJsonDocument(json).toJson(QJsonDocument::Compact).toStdString() << '\n';
    } else {
        out << AnalysisText(result, scene.rods.front().model == RodModel::Dielectric);
    }
    if (const int written = WriteAnalysisPictures(result, scene, args.pictures, err);
        written != 0) {
        return written;
    }
    return 0;
}
