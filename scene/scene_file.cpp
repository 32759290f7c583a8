#include "scene/scene_file.h"

#include "scene/json_document.h"
#include "scene/scene_read.h"
#include "scene/validate.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

namespace {

bool HasInputProblem(const Problems& problems) {
    return std::any_of(problems.begin(), problems.end(),
                       [](const Problem& p) { return p.kind == ProblemKind::Input; });
}

std::string ErrnoText(int error) {
    return std::generic_category().message(error);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

/// A name for a temporary file next to `path` that no other call of this process uses.
std::filesystem::path TemporaryPath(const std::filesystem::path& path) {
    static std::atomic<unsigned long long> counter{0};
    const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
    std::string name = "." + path.filename().string() + "." + std::to_string(tick) + "." +
                       std::to_string(counter++) + ".tmp";
    return path.parent_path() / name;
}

/// Writes `text` to a new file at `path` (one that does not exist yet) and flushes it to disk;
/// an errno value when it cannot, with the file possibly left behind.
int WriteNewFile(const std::filesystem::path& path, const std::string& text) {
    errno = 0;
    File file(std::fopen(path.c_str(), "wbx"));
    if (!file) {
        return errno != 0 ? errno : EIO;
    }
    if (std::fwrite(text.data(), 1, text.size(), file.get()) != text.size() ||
        std::fflush(file.get()) != 0) {
        return errno != 0 ? errno : EIO;
    }
#if defined(__unix__) || defined(__APPLE__)
    if (fsync(fileno(file.get())) != 0) {
        return errno;
    }
#endif
    if (std::fclose(file.release()) != 0) {
        return errno != 0 ? errno : EIO;
    }
    return 0;
}

} // namespace

SceneReading ParseScene(std::string_view text, const std::string& folder) {
    SceneReading reading;
    const auto document = ParseJsonDocument(text, reading.problems);
    if (!document) {
        return reading;
    }
    Scene scene = ReadSceneDocument(*document, reading.problems, folder);
    if (HasInputProblem(reading.problems)) {
        return reading; // not of a scene's form: nothing more to check
    }
    reading.problems = ValidateScene(scene);
    if (reading.problems.empty()) {
        reading.scene = std::move(scene);
    }
    return reading;
}

SceneReading ReadSceneFile(const std::string& path) {
    const auto refuse = [&](const std::string& why) {
        return SceneReading{
            std::nullopt,
            {{ProblemKind::Input, "cannot read the scene file \"" + path + "\": " + why}}};
    };
    errno = 0;
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return refuse(ErrnoText(errno));
    }
    const auto tooLarge = [&] {
        return refuse("it is larger than " + std::to_string(kLargestScene) +
                      " bytes, the largest scene read");
    };
    std::error_code error;
    const std::filesystem::path filePath(path);
    std::string text;
    if (std::filesystem::is_regular_file(filePath, error)) {
        const auto size = std::filesystem::file_size(filePath, error);
        if (!error && size > kLargestScene) {
            return tooLarge();
        }
        text.reserve(error ? 0 : static_cast<std::size_t>(size));
    }
    // Read in pieces up to one byte past the limit all the same: a file may grow, and a pipe
    // has no size.
    char buffer[1 << 16];
    while (text.size() <= kLargestScene) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        text.append(buffer, got);
        if (got < sizeof buffer) {
            break;
        }
    }
    if (std::ferror(file.get())) {
        return refuse(ErrnoText(errno != 0 ? errno : EIO));
    }
    if (text.size() > kLargestScene) {
        return tooLarge();
    }
    return ParseScene(text, filePath.parent_path().string());
}

bool WriteSceneFile(const std::string& path, const Scene& scene, std::string& problem) {
    const auto refuse = [&](const std::string& why) {
        problem = "cannot write the scene file \"" + path + "\": " + why;
        return false;
    };
    const std::filesystem::path target(path);
    if (!target.has_filename()) {
        return refuse("the path names no file");
    }
    std::error_code error;
    if (std::filesystem::is_directory(target, error)) {
        return refuse("it is a folder");
    }
    const std::string text = SceneJson(scene, target.parent_path().string());
    std::filesystem::path temporary;
    int written = EEXIST;
    for (int attempt = 0; attempt < 100 && written == EEXIST; ++attempt) {
        temporary = TemporaryPath(target);
        written = WriteNewFile(temporary, text);
    }
    if (written == 0) {
        std::filesystem::rename(temporary, target, error);
        if (!error) {
            return true;
        }
        written = error.value();
    }
    if (written != EEXIST) {
        std::filesystem::remove(temporary, error); // there may be none: fopen failed
    }
    if (written == ENOENT) {
        return refuse("its folder \"" + target.parent_path().string() + "\" does not exist");
    }
    return refuse(ErrnoText(written));
}
