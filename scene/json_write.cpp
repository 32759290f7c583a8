#include "scene/json_write.h"

#include "numbers/text_number.h"

#include <cmath>

namespace {

using Json = nlohmann::ordered_json;

std::string NumberText(double value) {
    if (!std::isfinite(value)) {
        return "null";
    }
    return value == 0 ? "0" : ShortestText(value);
}

bool IsNumberPair(const Json& json) {
    return json.is_array() && json.size() == 2 && json[0].is_number() && json[1].is_number();
}

void Write(const Json& json, std::size_t indent, std::string& out);

/// The elements or members of `json`, one a line, between `open` and `close`.
void WriteLines(const Json& json, std::size_t indent, char open, char close, std::string& out) {
    out += open;
    out += '\n';
    bool first = true;
    for (auto it = json.begin(); it != json.end(); ++it) {
        out += first ? "" : ",\n";
        first = false;
        out.append(indent + 2, ' ');
        if (json.is_object()) {
            out += Json(it.key()).dump() + ": ";
        }
        Write(*it, indent + 2, out);
    }
    out += '\n';
    out.append(indent, ' ');
    out += close;
}

void Write(const Json& json, std::size_t indent, std::string& out) {
    if (json.is_number_float()) {
        out += NumberText(json.get<double>());
    } else if (IsNumberPair(json)) {
        out += '[';
        Write(json[0], indent, out);
        out += ", ";
        Write(json[1], indent, out);
        out += ']';
    } else if ((json.is_object() || json.is_array()) && !json.empty()) {
        WriteLines(json, indent, json.is_object() ? '{' : '[', json.is_object() ? '}' : ']', out);
    } else {
        out += json.dump(); // strings escaped, integers, true, false, null, {} and []
    }
}

} // namespace

std::string PrettyJson(const Json& document) {
    std::string text;
    Write(document, 0, text);
    text += '\n';
    return text;
}
