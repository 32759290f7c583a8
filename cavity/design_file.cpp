#include "cavity/design_file.h"

#include "scene/json_text.h"
#include "study/parameters.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

namespace {

using Json = nlohmann::json;

// --- the texts and boxes ------------------------------------------------------------------

const DesignBoxEntry kBoxes[] = {
    {"auto", "CheckBox1", nullptr, &CavityDesign::automatic},
    {"lambert", "CheckBox2", nullptr, &CavityDesign::lambert},
    {"cutoff", "CheckBox3", &SetupTexts::cutoff, nullptr},
    {"oval", "CheckBox4", &SetupTexts::oval, nullptr},
};

// The parameters typed into fields, in the setup's reading order, then Npnt.
std::vector<DesignTextEntry> TextEntries() {
    std::vector<const ClassicParameter*> typed;
    for (const ClassicParameter& p : ClassicParameters()) {
        if (p.Typed()) {
            typed.push_back(&p);
        }
    }
    std::sort(typed.begin(), typed.end(), [](const ClassicParameter* x, const ClassicParameter* y) {
        return *x->setupField < *y->setupField;
    });
    std::vector<DesignTextEntry> entries;
    for (const ClassicParameter* p : typed) {
        entries.push_back({p->designKey, p->field, p->text});
    }
    entries.push_back({kNpntKey, kNpntField, nullptr});
    return entries;
}

// --- UTF-16 and WTF-8 ---------------------------------------------------------------------

bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t code) {
    if (code < 0x10000) {
        out += static_cast<char16_t>(code);
    } else {
        out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
}

// The code point of the generalised UTF-8 sequence at text[i] (surrogates allowed), and its
// length; U+FFFD and 1 for a byte that begins none.
std::pair<char32_t, std::size_t> DecodeAt(std::string_view text, std::size_t i) {
    const auto at = [&](std::size_t k) -> unsigned char {
        return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
    };
    const unsigned char lead = at(0);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    char32_t code = 0;
    unsigned char low = 0x80; // the second byte's range: no overlong form, nothing past U+10FFFF
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {0xFFFD, 1};
    }
    if (at(1) < low || at(1) > high) {
        return {0xFFFD, 1};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((at(k) & 0xC0) != 0x80) {
            return {0xFFFD, 1};
        }
        code = (code << 6) | (at(k) & 0x3F);
    }
    return {code, length};
}

// --- the file's JSON text -----------------------------------------------------------------

char HexDigit(unsigned value) {
    return "0123456789abcdef"[value & 0xF];
}

void AppendUnitEscape(std::string& out, char16_t unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += HexDigit(static_cast<unsigned>(unit) >> shift);
    }
}

// `text` as a JSON string, as the window always wrote it.
std::string JsonString(std::string_view text) {
    const std::u16string units = DesignTextToUtf16(text);
    std::string out = "\"";
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0x80) {
            if (IsHighSurrogate(u) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
                ++i;
            } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
                AppendUnitEscape(out, u);
            } else {
                AppendUtf8(out, u);
            }
            continue;
        }
        switch (u) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20) {
                AppendUnitEscape(out, u);
            } else {
                out += static_cast<char>(u);
            }
        }
    }
    return out + "\"";
}

// The characters JSON writes after a backslash (other than u), and what each stands for.
constexpr char kEscapes[] = "\"\\/bfnrt";
constexpr char16_t kEscaped[] = u"\"\\/\b\f\n\r\t";

// The four hex digits at text[i], or nothing.
std::optional<char16_t> HexUnit(std::string_view text, std::size_t i) {
    if (i + 4 > text.size()) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (std::size_t k = i; k < i + 4; ++k) {
        const char c = text[k];
        const unsigned digit = c >= '0' && c <= '9'   ? static_cast<unsigned>(c - '0')
                               : c >= 'a' && c <= 'f' ? static_cast<unsigned>(c - 'a' + 10)
                               : c >= 'A' && c <= 'F' ? static_cast<unsigned>(c - 'A' + 10)
                                                      : 16U;
        if (digit == 16) {
            return std::nullopt;
        }
        value = value * 16 + digit;
    }
    return static_cast<char16_t>(value);
}

// The string literals of a JSON text (what lies between each pair of quotes), in order, and
// the text for the JSON parser, `parsed`. The literals are read from the text itself; in
// `parsed`, what a design's text may hold that the parser refuses is replaced by something of
// the same length that it takes: a lone surrogate's \u escape by \ufffd; and, as the window
// always read them, a control character by a blank, a backslash before an ASCII character that
// JSON does not escape (which stands for that character) by "\/". A NUL outside the strings,
// which the parser would take for the end of the text, becomes a character it refuses.
struct Literals {
    std::vector<std::pair<std::size_t, std::size_t>> spans; ///< begin, end
    std::string parsed;
};

Literals FindLiterals(std::string_view text) {
    Literals literals{{}, std::string(text)};
    bool inside = false;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!inside && c == '\0') {
            literals.parsed[i] = '\x01'; // the parser would take it for the end of the text
            continue;
        }
        if (!inside || c == '"') {
            if (c == '"') {
                if (inside) {
                    literals.spans.emplace_back(begin, i);
                }
                inside = !inside;
                begin = i + 1;
            }
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20) {
            literals.parsed[i] = ' ';
            continue;
        }
        if (c != '\\' || i + 1 == text.size()) {
            continue;
        }
        const auto escaped = static_cast<unsigned char>(text[i + 1]);
        if (escaped != 'u') {
            if (escaped < 0x80 &&
                std::string_view(kEscapes).find(escaped) == std::string_view::npos) {
                literals.parsed[i + 1] = '/';
            }
            ++i; // the escaped character
            continue;
        }
        const std::optional<char16_t> unit = HexUnit(text, i + 2);
        if (!unit) {
            ++i; // a bad escape is the parser's to refuse
            continue;
        }
        if (IsHighSurrogate(*unit) && text.substr(i + 6, 2) == "\\u") {
            if (const auto next = HexUnit(text, i + 8); next && IsLowSurrogate(*next)) {
                i += 11; // a pair
                continue;
            }
        }
        if (IsHighSurrogate(*unit) || IsLowSurrogate(*unit)) {
            literals.parsed.replace(i + 2, 4, "fffd");
        }
        i += 5;
    }
    return literals;
}

// The UTF-16 of a string literal of a JSON text the parser took (its escapes well formed,
// but for lone surrogates, and its text UTF-8).
std::u16string LiteralUtf16(std::string_view literal) {
    std::u16string units;
    units.reserve(literal.size());
    for (std::size_t i = 0; i < literal.size();) {
        if (literal[i] != '\\') {
            const auto [code, length] = DecodeAt(literal, i);
            AppendUtf16(units, code);
            i += length;
            continue;
        }
        const char escaped = literal[i + 1];
        if (escaped == 'u') {
            units += HexUnit(literal, i + 2).value_or(u'\uFFFD');
            i += 6;
            continue;
        }
        const auto k = std::string_view(kEscapes).find(escaped);
        units += k == std::string_view::npos ? static_cast<char16_t>(escaped) : kEscaped[k];
        i += 2;
    }
    return units;
}

// The members of the top-level object, as the JSON parser meets them (of a key given twice,
// the last), with each string's literal.
class TopMembers : public nlohmann::json_sax<Json> {
  public:
    enum class Kind { Text, Box, Number, Other };
    struct Member {
        Kind kind = Kind::Other;
        std::size_t literal = 0; ///< Text: the index of its literal
        bool box = false;
        double number = 0;
    };

    explicit TopMembers(const Literals& literals, std::string_view text)
        : literals_(literals), text_(text) {}

    bool null() override { return Value({}); }
    bool boolean(bool value) override { return Value({Kind::Box, 0, value, 0}); }
    bool number_integer(number_integer_t value) override { return Number(value); }
    bool number_unsigned(number_unsigned_t value) override { return Number(value); }
    bool number_float(number_float_t value, const string_t&) override { return Number(value); }
    bool string(string_t&) override { return Value({Kind::Text, literal_++, false, 0}); }
    bool binary(binary_t&) override { return Value({}); }
    bool start_object(std::size_t) override {
        object_ = object_ || depth_ == 0;
        return Open();
    }
    bool key(string_t&) override {
        if (depth_ == 1) {
            key_ = Literal(literal_);
        }
        ++literal_;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& error) override {
        error_ = error.what();
        errorAt_ = position;
        return false;
    }

    /// True when the document is an object.
    bool Object() const { return object_; }
    /// The parser's refusal, or empty.
    const std::string& Error() const { return error_; }
    /// How many bytes the parser had read when it refused.
    std::size_t ErrorAt() const { return errorAt_; }
    /// The member `key`, or nullptr.
    const Member* Find(std::string_view key) const {
        const auto found = members_.find(std::string(key));
        return found == members_.end() ? nullptr : &found->second;
    }
    /// The UTF-16 of literal `index`.
    std::u16string LiteralText(std::size_t index) const {
        const auto [begin, end] = literals_.spans[index];
        return LiteralUtf16(text_.substr(begin, end - begin));
    }

  private:
    std::string Literal(std::size_t index) const { return DesignTextFromUtf16(LiteralText(index)); }
    bool Value(const Member& member) {
        if (depth_ == 1) {
            members_[key_] = member;
        }
        return true;
    }
    bool Number(double value) { return Value({Kind::Number, 0, false, value}); }
    bool Open() {
        Value({}); // an object or array in a member
        ++depth_;
        return true;
    }
    bool Close() {
        --depth_;
        return true;
    }

    const Literals& literals_;
    std::string_view text_;
    std::size_t literal_ = 0;
    std::size_t depth_ = 0;
    bool object_ = false;
    std::string key_;
    std::map<std::string, Member> members_;
    std::string error_;
    std::size_t errorAt_ = 0;
};

// The parser's refusal `what`, met after it read `read` bytes of `text`, for a person: the
// line and column (counted in the text itself: the parser's own count misses the line breaks
// in texts) and what is wrong, without the text it last read.
std::string ParseProblem(std::string what, std::string_view text, std::size_t read) {
    if (const auto at = what.find("] "); at != std::string::npos) {
        what.erase(0, at + 2); // the exception's name
    }
    if (what.starts_with("parse error")) {
        what.erase(0, what.find(": ") + 2); // the parser's place
    }
    if (const auto at = what.find("; last read:"); at != std::string::npos) {
        what.erase(at);
    }
    constexpr std::size_t kLongest = 160;
    if (what.size() > kLongest) {
        what = what.substr(0, kLongest) + "...";
    }
    // the place of the last byte read (the end of the text when it read past it)
    const std::string_view before = text.substr(0, std::min(read > 0 ? read - 1 : 0, text.size()));
    const auto line = 1 + std::count(before.begin(), before.end(), '\n');
    const std::size_t column = before.size() - (before.rfind('\n') + 1) + 1; // npos + 1 == 0
    return "it is not JSON (line " + std::to_string(line) + ", column " + std::to_string(column) +
           ": " + what + ")";
}

std::string Quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

// --- files --------------------------------------------------------------------------------

// The reason for the system's error `error`: in English for the common ones, whatever the
// locale (as the window always told them), else the system's words.
std::string ErrnoText(int error) {
    switch (error) {
    case ENOENT:
        return "No such file or directory";
    case EACCES:
        return "Permission denied";
    case EISDIR:
        return "Is a directory";
    case ENOSPC:
        return "No space left on device";
    case EMFILE:
        return "Too many open files";
    case EROFS:
        return "Read-only file system";
    default:
        return std::generic_category().message(error);
    }
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A new file beside `target` holding `text`, flushed to disk; its path, or nothing with
// `error` set (and no file left).
std::optional<std::filesystem::path> WriteBeside(const std::filesystem::path& target,
                                                 const std::string& text, int& error) {
    static std::atomic<unsigned long long> counter{0};
    std::filesystem::path temporary;
    File file;
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
        const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
        temporary =
            target.parent_path() / ("." + target.filename().string() + "." + std::to_string(tick) +
                                    "." + std::to_string(counter++) + ".tmp");
        errno = 0;
        file.reset(std::fopen(temporary.c_str(), "wbx"));
        error = errno != 0 ? errno : EIO;
        if (!file && error != EEXIST) {
            return std::nullopt;
        }
    }
    if (!file) {
        return std::nullopt;
    }
    errno = 0;
    bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size() &&
                   std::fflush(file.get()) == 0;
#if defined(__unix__) || defined(__APPLE__)
    written = written && fsync(fileno(file.get())) == 0;
#endif
    written = std::fclose(file.release()) == 0 && written;
    error = errno != 0 ? errno : EIO;
    if (!written) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return std::nullopt;
    }
    return temporary;
}

} // namespace

bool operator==(const CavityDesign& a, const CavityDesign& b) {
    return std::all_of(DesignTextEntries().begin(), DesignTextEntries().end(),
                       [&](const DesignTextEntry& t) { return t.In(a) == t.In(b); }) &&
           std::all_of(DesignBoxEntries().begin(), DesignBoxEntries().end(),
                       [&](const DesignBoxEntry& x) { return x.In(a) == x.In(b); });
}

std::string& DesignTextEntry::In(CavityDesign& design) const {
    return setupText ? design.setup.*setupText : design.npnt;
}

const std::string& DesignTextEntry::In(const CavityDesign& design) const {
    return setupText ? design.setup.*setupText : design.npnt;
}

bool& DesignBoxEntry::In(CavityDesign& design) const {
    return setupBox ? design.setup.*setupBox : design.*designBox;
}

bool DesignBoxEntry::In(const CavityDesign& design) const {
    return setupBox ? design.setup.*setupBox : design.*designBox;
}

std::span<const DesignTextEntry> DesignTextEntries() {
    static const std::vector<DesignTextEntry> entries = TextEntries();
    return entries;
}

std::span<const DesignBoxEntry> DesignBoxEntries() {
    return kBoxes;
}

std::string DesignTextFromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (IsHighSurrogate(code) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(out, code);
    }
    return out;
}

std::u16string DesignTextToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto [code, length] = DecodeAt(text, i);
        AppendUtf16(out, code);
        i += length;
    }
    return out;
}

std::string DesignFileJson(const CavityDesign& design) {
    std::map<std::string_view, std::string> members; // by key, in the order written
    for (const DesignTextEntry& t : DesignTextEntries()) {
        members[t.key] = JsonString(t.In(design));
    }
    for (const DesignBoxEntry& b : DesignBoxEntries()) {
        members[b.key] = b.In(design) ? "true" : "false";
    }
    members["version"] = std::to_string(kDesignFileVersion);
    std::string json = "{\n";
    for (auto m = members.begin(); m != members.end(); ++m) {
        json += "    \"" + std::string(m->first) + "\": " + m->second +
                (std::next(m) == members.end() ? "\n" : ",\n");
    }
    return json + "}\n";
}

std::optional<CavityDesign> ParseDesignFile(std::string_view json, std::string& why) {
    // Strings are read from the text itself, so the whole text must be UTF-8 first.
    if (FirstNonUtf8Byte(json)) {
        why = "it is not UTF-8 text";
        return std::nullopt;
    }
    const Literals literals = FindLiterals(json);
    TopMembers members(literals, json);
    if (!Json::sax_parse(literals.parsed.begin(), literals.parsed.end(), &members)) {
        why = ParseProblem(members.Error(), json, members.ErrorAt());
        return std::nullopt;
    }
    if (!members.Object()) {
        why = "it is not a JSON object";
        return std::nullopt;
    }
    using Kind = TopMembers::Kind;
    const auto member = [&](std::string_view key) {
        const TopMembers::Member* m = members.Find(key);
        if (!m) {
            why = Quoted(key) + " is missing";
        }
        return m;
    };

    const TopMembers::Member* version = member("version");
    if (!version) {
        return std::nullopt;
    }
    if (version->kind != Kind::Number || version->number != kDesignFileVersion) {
        why = "\"version\" must be " + std::to_string(kDesignFileVersion) +
              ", the version this Orvane opens";
        return std::nullopt;
    }
    CavityDesign design;
    for (const DesignTextEntry& t : DesignTextEntries()) {
        const TopMembers::Member* m = member(t.key);
        if (!m) {
            return std::nullopt;
        }
        if (m->kind != Kind::Text) {
            why = Quoted(t.key) + " must be a text in quotes";
            return std::nullopt;
        }
        const std::u16string text = members.LiteralText(m->literal);
        if (text.size() > kLongestFieldText) {
            why = Quoted(t.key) + " is longer than a field holds (" +
                  std::to_string(kLongestFieldText) + " characters)";
            return std::nullopt;
        }
        t.In(design) = DesignTextFromUtf16(text);
    }
    for (const DesignBoxEntry& b : DesignBoxEntries()) {
        const TopMembers::Member* m = member(b.key);
        if (!m) {
            return std::nullopt;
        }
        if (m->kind != Kind::Box) {
            why = Quoted(b.key) + " must be true or false";
            return std::nullopt;
        }
        b.In(design) = m->box;
    }
    return design;
}

std::optional<CavityDesign> ReadDesignFile(const std::filesystem::path& path, std::string& why) {
    errno = 0;
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        why = ErrnoText(errno != 0 ? errno : EIO);
        return std::nullopt;
    }
    // one byte more than a design may have tells a larger file, whatever its kind
    std::string json;
    char buffer[1 << 16];
    while (json.size() <= kLargestDesignFile) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        json.append(buffer, got);
        if (got < sizeof buffer) {
            break;
        }
    }
    if (std::ferror(file.get())) {
        why = ErrnoText(errno != 0 ? errno : EIO);
        return std::nullopt;
    }
    if (json.size() > kLargestDesignFile) {
        why = "it is larger than 1 MB";
        return std::nullopt;
    }
    return ParseDesignFile(json, why);
}

bool WriteDesignFile(const std::filesystem::path& path, const CavityDesign& design,
                     std::string& why) {
    std::error_code error;
    std::filesystem::path target = path;
    if (std::filesystem::is_symlink(target, error)) {
        target = std::filesystem::weakly_canonical(target, error);
        if (error) {
            why = ErrnoText(error.value());
            return false;
        }
    }
    const std::filesystem::file_status existing = std::filesystem::status(target, error);
    if (std::filesystem::is_directory(existing)) {
        why = ErrnoText(EISDIR);
        return false;
    }
    int written = 0;
    const auto temporary = WriteBeside(target, DesignFileJson(design), written);
    if (!temporary) {
        why = ErrnoText(written);
        return false;
    }
    if (std::filesystem::is_regular_file(existing)) {
        std::filesystem::permissions(*temporary, existing.permissions(), error);
    }
    std::filesystem::rename(*temporary, target, error);
    if (error) {
        why = ErrnoText(error.value());
        std::filesystem::remove(*temporary, error);
        return false;
    }
    return true;
}
