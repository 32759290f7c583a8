#include "designer/designer_start.h"

#include "analysis/classic_scene.h"
#include "designer/designer_window.h"
#include "numbers/text_number.h"
#include "report/design_report.h"
#include "scene/scene_file.h"

#include <QApplication>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

struct DesignerArgs {
    std::optional<std::string> scene;
    std::optional<std::string> screenshot;
    std::optional<std::string> report;
    AnalysisOptions options; ///< analyse --scene's defaults
};

int Usage(const std::string& problem) {
    std::fprintf(stderr,
                 "orvane: %s\nusage: orvane --designer [SCENE.json] [--screenshot F.png | "
                 "--report F.pdf|F.html] [--rays N] [--seed N]\n",
                 problem.c_str());
    return 2;
}

// Parses the arguments after --designer; a usage error returns its exit status.
std::optional<int> Parse(const std::vector<std::string>& args, DesignerArgs& out) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool valued =
            a == "--screenshot" || a == "--report" || a == "--rays" || a == "--seed";
        if (valued && i + 1 >= args.size()) {
            return Usage("option " + a + " needs a value");
        }
        if (a == "--screenshot") {
            out.screenshot = args[++i];
        } else if (a == "--report") {
            out.report = args[++i];
        } else if (a == "--rays" || a == "--seed") {
            const std::optional<double> v = TextToFloat(args[++i]);
            if (!v || *v < (a == "--rays" ? 1 : 0) || *v > 9007199254740992.0 ||
                std::floor(*v) != *v) {
                return Usage(a + " " + args[i] + ": a whole number");
            }
            if (a == "--rays") {
                out.options.rays = static_cast<long long>(*v);
            } else {
                out.options.seed = static_cast<std::uint64_t>(*v);
            }
        } else if (!a.starts_with("-") && !out.scene) {
            out.scene = a;
        } else if (a.starts_with("-")) {
            return Usage("unknown option '" + a + "'");
        } else {
            return Usage("one scene file at most");
        }
    }
    if (out.screenshot && out.report) {
        return Usage("give --screenshot or --report, not both");
    }
    return std::nullopt;
}

} // namespace

bool AsksForDesigner(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--designer") == 0) {
            return true;
        }
    }
    return false;
}

bool WritesOnly(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 || std::strcmp(argv[i], "--report") == 0) {
            return true;
        }
    }
    return false;
}

int RunDesigner(const std::vector<std::string>& args) {
    DesignerArgs a;
    if (const std::optional<int> refused = Parse(args, a)) {
        return *refused;
    }
    // Step: the scene, or the window's starting cavity
    Scene scene = StartingScene();
    if (a.scene) {
        const SceneReading reading = ReadSceneFile(*a.scene);
        if (!reading.scene) {
            std::fprintf(stderr, "orvane: cannot open %s: %s\n", a.scene->c_str(),
                         JoinedMessages(reading.problems).c_str());
            return ExitStatus(reading.problems);
        }
        scene = *reading.scene;
    }
    const QString path = a.scene ? QString::fromStdString(*a.scene) : QString();

    // Step: a report or a picture, traced here, written, and done
    if (a.report || a.screenshot) {
        AnalysisResult result;
        try {
            result = AnalyseScene(scene, a.options);
        } catch (const ProblemError& e) {
            std::fprintf(stderr, "orvane: %s\n", e.what());
            return e.ExitStatus();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "orvane: %s\n", e.what());
            return 1;
        }
        std::string error;
        if (a.report) {
            DesignReport report{scene, result, a.scene.value_or("the window's starting cavity"),
                                QApplication::applicationVersion().toStdString()};
            if (!WriteDesignReport(report, *a.report, error)) {
                std::fprintf(stderr, "orvane: %s\n", error.c_str());
                return 3;
            }
            return 0;
        }
        DesignerWindow window(scene, path);
        window.CancelRun();
        window.ShowFinal(result);
        window.resize(1500, 820);
        const QImage image = window.grab().toImage();
        if (!image.save(QString::fromStdString(*a.screenshot), "PNG")) {
            std::fprintf(stderr, "orvane: cannot write %s\n", a.screenshot->c_str());
            return 3;
        }
        return 0;
    }

    // Step: the window
    auto* window = new DesignerWindow(scene, path);
    window->setAttribute(Qt::WA_DeleteOnClose);
    DesignRunSettings settings;
    settings.options = a.options;
    window->SetRunSettings(settings);
    window->show();
    return QApplication::exec();
}
