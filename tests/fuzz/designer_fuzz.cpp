// Seeded random driver for the cavity designer: numbers typed (good, bad, huge and not numbers),
// bodies dragged with the mouse, lamps, rods and tubes added and removed, wall shapes changed,
// undo and redo, scenes opened (good, broken, missing) and saved (to writable and unwritable
// places), points imported, analyses let run or cancelled at random moments, and reports
// exported to unwritable places; the designer's invariants checked after every step.
//
//   designer_fuzz [--seed N] [--steps N] [--seconds S]
//
// Invariants: the tree shows the scene as it stands; a message is one line; undoing every edit
// gives back the scene the run began with (checked now and then); a finished run's fractions
// are finite and sum to 1; a refused scene has no final figures. A failure prints the seed and
// the step. Exit status: 0 every invariant held, 1 one did not, 2 a usage error.

#include "designer/designer_window.h"
#include "designer/scene_tree.h"
#include "designer/scene_view.h"
#include "numbers/text_number.h"
#include "scene/scene_edit.h"
#include "scene/scene_file.h"
#include "scene/scene_paths.h"
#include "scene/validate.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

class Driver {
  public:
    Driver(std::uint64_t seed, const QString& examples)
        : engine_(seed), examples_(examples), window_(StartScene()) {
        DesignRunSettings settings;
        settings.options.rays = 4'000;
        settings.options.threads = 2;
        settings.previewRays = 500;
        window_.SetRunSettings(settings);
        window_.SetUnsavedQuestion([] { return QMessageBox::Discard; });
        window_.resize(1200, 760);
        window_.show();
        start_ = window_.CurrentScene();
    }

    // One step; an empty text when every invariant holds, else what failed.
    std::string Step() {
        switch (Below(12)) {
        case 0:
        case 1:
        case 2:
            TypeNumber();
            break;
        case 3:
            Drag();
            break;
        case 4:
            AddOrRemove();
            break;
        case 5:
            window_.Edits().undo();
            break;
        case 6:
            window_.Edits().redo();
            break;
        case 7:
            OpenOrSave();
            break;
        case 8:
            Import();
            break;
        case 9:
            window_.CancelRun();
            break;
        case 10:
            if (!window_.ExportReport(QStringLiteral("/proc/no-such-folder/report.pdf")) &&
                window_.Message().isEmpty()) {
                return "a report that was not written said nothing";
            }
            break;
        default: {
            Scene s = window_.CurrentScene();
            SetWallShape(s, static_cast<WallShape>(Below(4)));
            window_.Change(s, QStringLiteral("shape"));
        }
        }
        QTest::qWait(static_cast<int>(Below(4)) * 5); // the runs' events, at random moments
        return Check();
    }

  private:
    static Scene StartScene() {
        return *ReadSceneFile(QStringLiteral(ORVANE_EXAMPLES "/flow_tube.json").toStdString())
                    .scene;
    }

    std::uint64_t Below(std::uint64_t n) { return engine_() % n; }
    double Unit() { return std::uniform_real_distribution<double>(0, 1)(engine_); }

    void TypeNumber() {
        const std::vector<std::string> paths = SceneNumberPaths(window_.CurrentScene());
        const std::string& path = paths[Below(paths.size())];
        static const char* const odd[] = {"abc", "",     "1e999",  "-0",       "nan", "inf", "1,5",
                                          " 2 ", "0x10", "1e-300", "\xff\xfe", "3.",  "--1"};
        QString text;
        if (Below(3) == 0) {
            text = QString::fromLatin1(odd[Below(std::size(odd))]);
        } else {
            double v = 0;
            std::string problem;
            Scene copy = window_.CurrentScene();
            if (double* at = SceneNumber(copy, path, problem)) {
                v = *at * (0.5 + Unit()) + (Below(4) == 0 ? Unit() - 0.5 : 0);
            }
            text = QString::fromStdString(ShortestText(v));
        }
        window_.EditNumber(path, text);
    }

    void Drag() {
        const Scene& s = window_.CurrentScene();
        SceneView& view = window_.View();
        const bool lamp = Below(2) == 0;
        const std::size_t count = lamp ? s.lamps.size() : s.rods.size();
        const std::size_t i = Below(count);
        const Point2 c =
            lamp ? Point2{s.lamps[i].x, s.lamps[i].y} : Point2{s.rods[i].x, s.rods[i].y};
        const QPoint from = view.Frame().At(c.x, c.y).toPoint();
        const QPoint to =
            from + QPoint(static_cast<int>(Below(200)) - 100, static_cast<int>(Below(200)) - 100);
        QTest::mousePress(&view, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, to, view.mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         {});
        QApplication::sendEvent(&view, &move);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, to);
    }

    void AddOrRemove() {
        Scene s = window_.CurrentScene();
        switch (Below(6)) {
        case 0:
            AddLamp(s);
            break;
        case 1:
            AddRod(s);
            break;
        case 2:
            AddTube(s, BodyKind::Rod, static_cast<int>(Below(s.rods.size())));
            break;
        case 3:
            RemoveBody(s, BodyKind::Lamp, static_cast<int>(Below(s.lamps.size())));
            break;
        case 4:
            RemoveBody(s, BodyKind::Rod, static_cast<int>(Below(s.rods.size())));
            break;
        default:
            RemoveTube(s, static_cast<int>(Below(s.tubes.size() + 1)));
        }
        window_.Change(s, QStringLiteral("bodies"));
    }

    void OpenOrSave() {
        const QString saved = dir_.filePath(QStringLiteral("saved.json"));
        switch (Below(5)) {
        case 0:
            window_.SaveFile(saved);
            break;
        case 1:
            window_.SaveFile(QStringLiteral("/proc/no-such-folder/scene.json"));
            break;
        case 2: {
            static const char* const names[] = {"flow_tube.json", "double_ellipse_two_lamps.json",
                                                "spectral_head.json", "free_form_wall.json"};
            Open(examples_ + '/' + QLatin1String(names[Below(std::size(names))]));
            break;
        }
        case 3: {
            QFile broken(dir_.filePath(QStringLiteral("broken.json")));
            broken.open(QIODevice::WriteOnly);
            broken.write(QByteArray("{\"version\": 1, \"height\": ")
                             .append(QByteArray::number(static_cast<int>(Below(100)))));
            broken.close();
            Open(broken.fileName());
            break;
        }
        default:
            Open(QFile::exists(saved) ? saved : dir_.filePath(QStringLiteral("missing.json")));
        }
    }

    void Open(const QString& path) {
        if (window_.OpenFile(path)) {
            start_ = window_.CurrentScene(); // a new history begins
        }
    }

    void Import() {
        QFile csv(dir_.filePath(QStringLiteral("points.csv")));
        csv.open(QIODevice::WriteOnly);
        const int n = 1 + static_cast<int>(Below(12));
        for (int k = 0; k < n; ++k) {
            const double t = 2 * 3.14159265358979 * (Below(3) == 0 ? Unit() : k / double(n));
            csv.write(QByteArray::number(20 * std::cos(t)) + ',' +
                      QByteArray::number(18 * std::sin(t)) + '\n');
        }
        csv.close();
        window_.ImportPoints(csv.fileName());
    }

    std::string Check() {
        const Scene& s = window_.CurrentScene();
        // the tree shows the scene as it stands
        std::string failed;
        ForEachSceneNumber(s, [&](const std::string& path, double value) {
            const QTreeWidgetItem* item = window_.Tree().ItemAt(path);
            if (failed.empty() && (!item || item->text(SceneTree::kValueColumn) !=
                                                QString::fromStdString(ShortestText(value)))) {
                failed = "the tree does not show " + path + " = " + ShortestText(value);
            }
        });
        if (!failed.empty()) {
            return failed;
        }
        if (window_.Message().contains('\n')) {
            return "a message of more than one line";
        }
        if (const auto& r = window_.FinalResult()) {
            if (!ValidateScene(s).empty()) {
                return "final figures for a refused scene";
            }
            const PowerFractions& f = r->fractions;
            const double sum = f.rod.value + f.lamp.value + f.wall.value + f.caps.value +
                               f.tubes.value + f.escaped.value + f.limit.value;
            if (!std::isfinite(sum) || std::fabs(sum - 1) > 1e-9) {
                return "the fractions sum to " + ShortestText(sum);
            }
        }
        if (++checks_ % 50 == 0) { // now and then: undo everything, redo everything
            const Scene now = s;
            const int at = window_.Edits().index(); // edits undone since stay undone
            window_.Edits().setIndex(0);
            if (!(window_.CurrentScene() == start_)) {
                return "undoing every edit does not give back the scene the run began with";
            }
            window_.Edits().setIndex(at);
            if (!(window_.CurrentScene() == now)) {
                return "redoing the edits does not give back the scene as it stood";
            }
        }
        return {};
    }

    std::mt19937_64 engine_;
    QString examples_;
    QTemporaryDir dir_;
    DesignerWindow window_;
    Scene start_;
    long checks_ = 0;
};

} // namespace

int main(int argc, char* argv[]) {
    std::uint64_t seed = std::random_device{}();
    long steps = -1;
    double seconds = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seed") == 0) {
            seed = std::strtoull(argv[i + 1], nullptr, 10);
        } else if (std::strcmp(argv[i], "--steps") == 0) {
            steps = std::strtol(argv[i + 1], nullptr, 10);
        } else if (std::strcmp(argv[i], "--seconds") == 0) {
            seconds = std::strtod(argv[i + 1], nullptr);
        } else {
            std::fprintf(stderr, "usage: designer_fuzz [--seed N] [--steps N] [--seconds S]\n");
            return 2;
        }
    }
    if (steps < 0 && seconds < 0) {
        steps = 300;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("designer_fuzz --seed %llu\n", static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    Driver driver(seed, QStringLiteral(ORVANE_EXAMPLES));
    QElapsedTimer clock;
    clock.start();
    long step = 0;
    for (; (steps < 0 || step < steps) && (seconds < 0 || clock.elapsed() < seconds * 1000);
         ++step) {
        if (const std::string failed = driver.Step(); !failed.empty()) {
            std::fprintf(stderr,
                         "designer_fuzz: %s at step %ld\nrepeat with: designer_fuzz --seed "
                         "%llu --steps %ld\n",
                         failed.c_str(), step, static_cast<unsigned long long>(seed), step + 1);
            return 1;
        }
    }
    std::printf("designer_fuzz: %ld steps, every invariant held (%.1f s)\n", step,
                clock.elapsed() / 1000.0);
    return 0;
}
