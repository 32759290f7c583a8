#include "scene/json_document.h"

#include "scene/json_text.h"
#include "scene/scene_keys.h"

#include <set>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

/// Follows the parser through the text: where it is, and the keys met in each open object.
class PathWatch {
  public:
    explicit PathWatch(Problems& problems) : problems_(problems) {}

    bool operator()(int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
        case Json::parse_event_t::object_start:
        case Json::parse_event_t::array_start:
            frames_.push_back({Here(), event == Json::parse_event_t::array_start, 0, {}, {}});
            break;
        case Json::parse_event_t::object_end:
        case Json::parse_event_t::array_end:
            frames_.pop_back();
            Counted();
            break;
        case Json::parse_event_t::key:
            Key(parsed.get_ref<const std::string&>());
            break;
        case Json::parse_event_t::value:
            Counted();
            break;
        }
        return true;
    }

    /// The path of the value being parsed ("lamps.0.radius"; "" at the top).
    std::string Here() const {
        if (frames_.empty()) {
            return "";
        }
        const Frame& top = frames_.back();
        return JoinPath(top.path, top.array ? std::to_string(top.count) : top.key);
    }

  private:
    struct Frame {
        std::string path;
        bool array = false;
        std::size_t count = 0; ///< of an array: elements parsed
        std::string key;       ///< of an object: the key being parsed
        std::set<std::string> keys;
    };

    void Key(const std::string& key) {
        Frame& top = frames_.back();
        if (!top.keys.insert(key).second) {
            const std::string where = top.path.empty() ? "" : top.path + ": ";
            problems_.push_back({ProblemKind::Input,
                                 ShownText(where + "key \"" + key + "\" is given more than once",
                                           std::string_view::npos)});
        }
        top.key = key;
    }

    void Counted() {
        if (!frames_.empty() && frames_.back().array) {
            ++frames_.back().count;
        }
    }

    Problems& problems_;
    std::vector<Frame> frames_;
};

/// The text after `marker` in `text`, or all of it.
std::string After(const std::string& text, std::string_view marker) {
    const auto at = text.find(marker);
    return at == std::string::npos ? text : text.substr(at + marker.size());
}

/// The sentence for the parser's refusal `error`, met at `where`.
std::string ParseMessage(const Json::exception& error, const std::string& where) {
    const std::string what = error.what();
    if (error.id == 406) { // a number too large for a double: "... parsing '1e999'"
        std::string number = After(what, "parsing '");
        number = number.substr(0, number.rfind('\''));
        const std::string place = where.empty() ? "the scene" : where;
        return place + " is " + number + ", which is not a finite number";
    }
    const std::string detail = After(what, "parse error at ");
    if (what.ends_with("; expected end of input")) {
        return "the scene has more text after its end (" + detail.substr(0, detail.find(':')) + ")";
    }
    return "the scene is not JSON: " + detail;
}

} // namespace

std::optional<Json> ParseJsonDocument(std::string_view text, Problems& problems) {
    if (const auto at = FirstNonUtf8Byte(text)) {
        problems.push_back({ProblemKind::Input, "the scene is not UTF-8 text (byte " +
                                                    std::to_string(*at) + " is not UTF-8)"});
        return std::nullopt;
    }
    if (const std::size_t depth = NestingDepth(text); depth > kDeepestSceneNesting) {
        problems.push_back(
            {ProblemKind::Input, "the scene nests arrays and objects " + std::to_string(depth) +
                                     " deep; a scene nests them at most " +
                                     std::to_string(kDeepestSceneNesting) + " deep"});
        return std::nullopt;
    }
    PathWatch watch(problems);
    try {
        return Json::parse(text.begin(), text.end(), std::ref(watch));
    } catch (const Json::exception& error) {
        // the parser's excerpt of the text may end inside a character
        problems.push_back({ProblemKind::Input,
                            ShownText(ParseMessage(error, watch.Here()), std::string_view::npos)});
        return std::nullopt;
    }
}
