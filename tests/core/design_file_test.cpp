// The design file in the core: the files it reads and what each holds, the files it refuses
// and the problem each gives; texts of every kind typed into a field come back unit for unit,
// written as the window always wrote them; files are written whole or not at all.
#include "cavity/design_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The starting design as the README writes it.
const std::string kGood = R"({"a": "10.71", "b": "9.471", "r1": "2", "r2": "2.5", "refl": "0.7",
 "end_refl": "0.7", "h": "23", "d1": "0", "d2": "0", "npnt": "0",
 "auto": true, "lambert": false, "cutoff": false, "oval": false, "version": 1})";

// kGood with the value of `key` replaced by the JSON text `value`.
std::string With(const std::string& key, const std::string& value) {
    // Assumes `key` appears in kGood followed by a colon and one space; the value starts
    // key.size() + 4 characters after the match (two quotes, colon, space) and ends before the
    // next comma or brace.
    std::string json = kGood;
    const auto at = json.find('"' + key + "\": ") + key.size() + 4;
    const auto end = json.find_first_of(",}", at);
    // Only the first match is replaced, and `value` may carry further members after it, as the
    // duplicate-key and extra-key rows do; With("version", "2") ends the object with "version":
    // 2}.
    return json.replace(at, end - at, value);
}

// `json` without `key` (and the comma that parts it from its neighbour).
std::string Without(const std::string& key, std::string json = kGood) {
    auto at = json.find('"' + key + "\": ");
    auto end = json.find_first_of(",}", at);
    // A member followed by a comma is cut up to the quote of the next key, taking the comma, line
    // break and indent with it; the last member is cut from the comma before it, so
    // Without("version") leaves kGood ending in "oval": false}.
    if (json[end] == ',') {
        end = json.find('"', end);
    } else {
        at = json.rfind(',', at);
    }
    return json.erase(at, end - at);
}

std::string Repeated(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// The design a good file holds: the starting one, changed by `change`.
CavityDesign Starting(const std::function<void(CavityDesign&)>& change = {}) {
    // The tests take a default CavityDesign to be the design kGood describes, as the "as
    // documented" row checks.
    CavityDesign design;
    if (change) {
        change(design);
    }
    return design;
}

// One row of the parse table: an input and either the expected start of the problem or the design
// it must yield.
struct FileCase {
    const char* name;
    std::string json;
    std::string problem;      ///< what ParseDesignFile says (its beginning); empty: a design
    CavityDesign design = {}; ///< the design held, when good
};

// Accepted files come first, then refused ones; the two loops at the end add a missing-key row for
// every text and box entry, so a new entry is covered without a new row.
std::vector<FileCase> FileCases() {
    // 16383 of these are 32766 UTF-16 units, so with "7" a field is exactly full at 32767; 16384
    // of them, 32768 units, are one too many although they are only 16384 code points.
    const std::string emoji = "\xF0\x9F\x98\x80"; // U+1F600: two UTF-16 units
    std::vector<FileCase> cases = {
        {"as documented", kGood, "", Starting()},
        {"as written", DesignFileJson(Starting([](CavityDesign& d) { d.lambert = true; })), "",
         Starting([](CavityDesign& d) { d.lambert = true; })},
        {"blanks everywhere and another order",
         "\r\n\t{ \"version\" :1 ,\"oval\":false,\"cutoff\":false,\"lambert\":false,\"auto\":true,"
         "\"npnt\":\"0\",\"d2\":\"0\",\"d1\":\"0\",\"h\":\"23\",\"end_refl\":\"0.7\",\"refl\":"
         "\"0.7\",\"r2\":\"2.5\",\"r1\":\"2\",\"b\":\"9.471\",\"a\":\"10.71\"}\n",
         "", Starting()},
        {"keys of no use, one nested with a design's key",
         With("version", R"(1, "comment": [1, {"a": "5"}], "x": null, "s": "\ud800")"), "",
         Starting()},
        {"a key given twice", With("version", R"(1, "h": "30")"), "",
         Starting([](CavityDesign& d) { d.setup.h = "30"; })},
        {"an escaped key", With("version", R"(1, "\u0068": "31")"), "",
         Starting([](CavityDesign& d) { d.setup.h = "31"; })},
        {"the version as 1.0", With("version", "1.0"), "", Starting()},
        {"the version as 10e-1", With("version", "10e-1"), "", Starting()},
        {"a byte order mark first", "\xEF\xBB\xBF" + kGood, "", Starting()},
        {"escapes in a text", With("a", R"("\u0031\/\"\\\t\b")"), "",
         Starting([](CavityDesign& d) { d.setup.a = "1/\"\\\t\b"; })},
        {"lone surrogates", With("a", R"("\ud800x\uDC00")"), "",
         Starting([](CavityDesign& d) { d.setup.a = "\xED\xA0\x80x\xED\xB0\x80"; })},
        {"an escaped pair", With("a", R"("\ud83d\ude00")"), "",
         Starting([&](CavityDesign& d) { d.setup.a = emoji; })},
        // as the window always read them: control characters as they are, a backslash before
        // another ASCII character for that character
        {"a control character as it is", With("r1", "\"1\t2\x01\""), "",
         Starting([](CavityDesign& d) { d.setup.r1 = "1\t2\x01"; })},
        {"a backslash before another character", With("r1", R"("\q\'")"), "",
         Starting([](CavityDesign& d) { d.setup.r1 = "q'"; })},
        {"as long as a field holds, in UTF-16 units",
         With("d1", '"' + Repeated(emoji, 16383) + "7\""), "",
         Starting([&](CavityDesign& d) { d.setup.d1 = Repeated(emoji, 16383) + "7"; })},

        {"empty", "", "it is not JSON ("},
        {"not JSON", "a = 10.71\n", "it is not JSON ("},
        {"cut short", kGood.substr(0, kGood.size() - 3), "it is not JSON ("},
        {"more after the object", kGood + " {}", "it is not JSON ("},
        {"a comment after it", kGood + "//", "it is not JSON ("},
        {"not JSON on the third line, a line break in a text before", "{\"a\": \"x\ny\",\n  ?}",
         "it is not JSON (line 3, column 3: "},
        {"a NUL after it", kGood + std::string(1, '\0'), "it is not JSON ("},
        {"a NUL between members", With("version", std::string("1,\0 \"x\": 2")),
         "it is not JSON ("},
        {"a NUL in a text", With("a", std::string("\"1\0\"", 4)), "",
         Starting([](CavityDesign& d) { d.setup.a = std::string("1\0", 2); })},
        {"a number too large", With("version", "1, \"x\": 1e400"), "it is not JSON ("},
        {"a \\u escape cut short", With("a", R"("\u12")"), "it is not JSON ("},
        {"a backslash before a character beyond ASCII", With("a", "\"\\\xC3\xA9\""),
         "it is not JSON ("},
        {"an array", "[\"10.71\"]", "it is not a JSON object"},
        {"a text", "\"design\"", "it is not a JSON object"},
        {"a byte not UTF-8", With("npnt", "\"8\xFF\""), "it is not UTF-8 text"},
        {"a byte not UTF-8 after a backslash", With("npnt", "\"8\\\xC3\""), "it is not UTF-8 text"},
        {"a surrogate in UTF-8", With("a", "\"\xED\xA0\x80\""), "it is not UTF-8 text"},
        {"an overlong form", With("a", "\"\xC0\x80\""), "it is not UTF-8 text"},
        {"a number for a text", With("a", "10.71"), "\"a\" must be a text in quotes"},
        {"null for Npnt", With("npnt", "null"), "\"npnt\" must be a text in quotes"},
        {"an object for a text", With("end_refl", "{}"), "\"end_refl\" must be a text in quotes"},
        {"a text for a box", With("oval", "\"true\""), "\"oval\" must be true or false"},
        {"a number for a box", With("auto", "1"), "\"auto\" must be true or false"},
        {"a text for the version", With("version", "\"1\""),
         "\"version\" must be 1, the version this Orvane opens"},
        {"a later version", With("version", "2"), "\"version\" must be 1"},
        {"a version just below 1", With("version", "0.9999999999999999"), "\"version\" must be 1"},
        {"longer than a field holds", With("h", '"' + std::string(32768, '7') + '"'),
         "\"h\" is longer than a field holds (32767 characters)"},
        {"longer than a field holds, in UTF-16 units",
         With("h", '"' + Repeated(emoji, 16384) + '"'), "\"h\" is longer than a field holds"},
        {"no version", Without("version"), "\"version\" is missing"},
        {"the version missing before a text", Without("a", Without("version")),
         "\"version\" is missing"},
    };
    for (const DesignTextEntry& t : DesignTextEntries()) {
        cases.push_back(
            {"no text", Without(std::string(t.key)), "\"" + std::string(t.key) + "\" is missing"});
    }
    for (const DesignBoxEntry& b : DesignBoxEntries()) {
        cases.push_back(
            {"no box", Without(std::string(b.key)), "\"" + std::string(b.key) + "\" is missing"});
    }
    return cases;
}

// gtest prints a parameter through this, so a failing row is shown by its name rather than its
// JSON, which can run to 32768 characters.
void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class DesignFileTable : public testing::TestWithParam<FileCase> {};

TEST_P(DesignFileTable, ReadsTheDesignOrSaysWhatIsWrong) {
    const FileCase& c = GetParam();
    std::string why;
    const std::optional<CavityDesign> design = ParseDesignFile(c.json, why);
    if (c.problem.empty()) {
        ASSERT_TRUE(design.has_value()) << why;
        // == reports no detail, so the texts are then compared one by one to name the key that
        // differs.
        EXPECT_TRUE(*design == c.design);
        for (const DesignTextEntry& t : DesignTextEntries()) {
            EXPECT_EQ(t.In(*design), t.In(c.design)) << t.key;
        }
    } else {
        EXPECT_FALSE(design.has_value());
        // Only the start is fixed, since the problem goes on with details such as the line and
        // column.
        EXPECT_TRUE(why.starts_with(c.problem)) << why;
        EXPECT_LT(why.size(), 300U) << "a problem says what is wrong, briefly";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DesignFileTable, testing::ValuesIn(FileCases()),
                         [](const testing::TestParamInfo<FileCase>& info) {
                             // The index keeps the repeated "no text" and "no box" names distinct,
                             // and every character other than a letter or digit becomes '_'
                             // because gtest parameter names allow nothing else.
                             std::string name =
                                 info.param.name + std::string("_") + std::to_string(info.index);
                             for (char& ch : name) {
                                 ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

struct TextCase {
    const char* name;
    std::u16string text;
};

std::u16string Units(char16_t from, char16_t to) {
    std::u16string units;
    // Counts in char32_t because a char16_t counter could never exceed 0xFFFF, so a range ending
    // there would never stop.
    for (char32_t u = from; u <= to; ++u) {
        units += static_cast<char16_t>(u);
    }
    return units;
}

// Repeats a 42-unit piece of NUL, quote, backslash, DEL, a lone high and a lone low surrogate, a
// valid pair, a byte order mark, U+FFFF, U+2028 and the controls 1 to 31, cut to exactly `length`
// units.
std::u16string Hostile(std::size_t length) {
    // The explicit length 4 keeps the leading NUL, which would otherwise end the literal.
    const std::u16string piece = std::u16string(u"\0\"\\\x7F", 4) + u"\xD800" + u"\xDFFF" +
                                 u"\xDBFF\xDC00" + u"\xFEFF\xFFFF" + u"\x2028" + Units(1, 31);
    std::u16string text;
    while (text.size() < length) {
        text += piece;
    }
    return text.substr(0, length);
}

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class HostileText : public testing::TestWithParam<TextCase> {};

// Whatever a field holds comes back through the file unit for unit, in every text of the
// design, and the file is UTF-8 all the same.
TEST_P(HostileText, ComesBackExactly) {
    const std::u16string& text = GetParam().text;
    // The conversion is checked alone first, so a failure there is told apart from one in writing
    // or reading the file.
    EXPECT_EQ(DesignTextToUtf16(DesignTextFromUtf16(text)), text);
    CavityDesign design;
    std::size_t k = 0;
    for (const DesignTextEntry& t : DesignTextEntries()) {
        // each text another rotation of it, so that no two fields are alike
        std::u16string rotated = text;
        // max keeps the empty text from a modulo by zero; for it every field gets the same empty
        // rotation.
        const auto by = static_cast<long>(k++ % std::max<std::size_t>(text.size(), 1));
        std::rotate(rotated.begin(), rotated.begin() + by, rotated.end());
        t.In(design) = DesignTextFromUtf16(rotated);
    }
    const std::string json = DesignFileJson(design);
    std::string why;
    const std::optional<CavityDesign> back = ParseDesignFile(json, why);
    ASSERT_TRUE(back.has_value()) << why;
    for (const DesignTextEntry& t : DesignTextEntries()) {
        // Compared as UTF-16 so a mismatch is shown unit by unit.
        EXPECT_EQ(DesignTextToUtf16(t.In(*back)), DesignTextToUtf16(t.In(design))) << t.key;
    }
}

// The names are already letters, digits and underscores, so the generator returns them unchanged.
INSTANTIATE_TEST_SUITE_P(
    Texts, HostileText,
    testing::Values(TextCase{"nothing", u""}, TextCase{"NULs", std::u16string(u"\0\0a\0", 4)},
                    TextCase{"control_characters", Units(0, 31) + u"\x7F"},
                    TextCase{"quotes_and_backslashes", u"\"\\\"\\\\u0041\\ud800"},
                    TextCase{"lone_high_surrogate_last", u"1\xD800"},
                    TextCase{"lone_low_surrogate_first", u"\xDC00"
                                                         u"1"},
                    TextCase{"two_highs_then_a_low", u"\xD800\xD800\xDC00"},
                    TextCase{"a_low_then_a_high", u"\xDC00\xD800"},
                    TextCase{"every_surrogate", Units(0xD800, 0xDFFF)},
                    TextCase{"byte_order_mark_first_and_noncharacters", u"\xFEFF\xFFFE\xFFFF"},
                    TextCase{"beyond_the_basic_plane", u"r\x00B2 \x2248 \xD83D\xDE00"},
                    TextCase{"as_long_as_a_field_holds", Hostile(kLongestFieldText)}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// The file is written as the window always wrote it, byte for byte.
TEST(DesignFileJson, IsTheWindowsFormat) {
    CavityDesign design;
    design.setup.r2 = DesignTextFromUtf16(u"\x01\b\f\n\r\t\"\\/\x7F\xD800\x00E9\xD83D\xDE00\xDC00");
    design.setup.oval = true;
    EXPECT_EQ(DesignFileJson(design), "{\n"
                                      "    \"a\": \"10.71\",\n"
                                      "    \"auto\": true,\n"
                                      "    \"b\": \"9.471\",\n"
                                      "    \"cutoff\": false,\n"
                                      "    \"d1\": \"0\",\n"
                                      "    \"d2\": \"0\",\n"
                                      "    \"end_refl\": \"0.7\",\n"
                                      "    \"h\": \"23\",\n"
                                      "    \"lambert\": false,\n"
                                      "    \"npnt\": \"0\",\n"
                                      "    \"oval\": true,\n"
                                      "    \"r1\": \"2\",\n"
                                      "    \"r2\": \"\\u0001\\b\\f\\n\\r\\t\\\"\\\\/\x7F\\ud800"
                                      "\xC3\xA9\xF0\x9F\x98\x80\\udc00\",\n"
                                      "    \"refl\": \"0.7\",\n"
                                      "    \"version\": 1\n"
                                      "}\n");
}

// The texts and boxes of a design, with where the window shows them.
TEST(DesignEntries, TheWindowsFieldsInTheSetupsOrderThenNpnt) {
    std::vector<std::string> texts;
    for (const DesignTextEntry& t : DesignTextEntries()) {
        texts.push_back(std::string(t.key) + "=" + std::string(t.field));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"a=Edit1", "b=Edit2", "d1=Edit3", "d2=Edit8",
                                               "r1=Edit4", "r2=Edit5", "refl=Edit7",
                                               "end_refl=Edit13", "h=Edit9", "npnt=Edit6"}));
    std::vector<std::string> boxes;
    for (const DesignBoxEntry& b : DesignBoxEntries()) {
        boxes.push_back(std::string(b.key) + "=" + std::string(b.box));
    }
    EXPECT_EQ(boxes, (std::vector<std::string>{"auto=CheckBox1", "lambert=CheckBox2",
                                               "cutoff=CheckBox3", "oval=CheckBox4"}));
    // each in its own place
    CavityDesign design;
    // Each entry's key is written into its field and all are read back only afterwards, so two
    // entries sharing one field would show as the later key overwriting the earlier.
    for (const DesignTextEntry& t : DesignTextEntries()) {
        t.In(design) = std::string(t.key);
    }
    for (const DesignTextEntry& t : DesignTextEntries()) {
        EXPECT_EQ(t.In(design), t.key);
    }
    for (const DesignBoxEntry& b : DesignBoxEntries()) {
        // Each box is flipped on a fresh design, so the inequality shows that the entry reaches a
        // field that == compares.
        CavityDesign one;
        b.In(one) = !b.In(one);
        EXPECT_FALSE(one == CavityDesign{}) << b.key;
    }
}

class DesignFiles : public testing::Test {
  protected:
    // A folder per test name keeps tests apart, and it is removed first to clear anything left by
    // an earlier run.
    void SetUp() override {
        folder_ = fs::path(testing::TempDir()) /
                  ("design_file_test_" +
                   std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Sorted because directory_iterator gives no fixed order; used to prove that no temporary or
    // stray file remains.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Binary streams, so the bytes compared are the bytes on disk, with no line-ending
    // translation.
    static std::string Contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static void Write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    // Differs from the starting design in a setup text, a setup box, and a text and a box outside
    // setup, and holds a lone surrogate in h, which the file carries as an escape.
    static CavityDesign Other() {
        return Starting([](CavityDesign& d) {
            d.setup.a = "12";
            d.setup.h = DesignTextFromUtf16(u"\xD800");
            d.npnt = "4";
            d.automatic = false;
            d.setup.cutoff = true;
        });
    }

    fs::path folder_;
};

TEST_F(DesignFiles, WritesAndReadsBack) {
    const fs::path path = folder_ / "cavity.json";
    std::string why;
    ASSERT_TRUE(WriteDesignFile(path, Other(), why)) << why;
    EXPECT_EQ(Names(), std::vector<std::string>{"cavity.json"}); // no temporary file left
    EXPECT_EQ(Contents(path), DesignFileJson(Other()));
    const std::optional<CavityDesign> read = ReadDesignFile(path, why);
    ASSERT_TRUE(read.has_value()) << why;
    EXPECT_TRUE(*read == Other());
}

// An older file is replaced whole and keeps its permissions; a link is written through.
TEST_F(DesignFiles, ReplacesAnOlderFileWhole) {
    const fs::path path = folder_ / "cavity.json";
    // The older file is far longer than the new one, so any tail left by writing in place would
    // show in Contents; mode 0640 is set to see that it survives.
    Write(path, std::string(100000, 'x'));
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const fs::path link = folder_ / "link.json";
    // The link target is relative, so it resolves within folder_.
    fs::create_symlink("cavity.json", link);
    std::string why;
    ASSERT_TRUE(WriteDesignFile(link, Other(), why)) << why;
    EXPECT_EQ(Contents(path), DesignFileJson(Other()));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(fs::is_symlink(link));
    // No temporary file remains, and the link was not replaced by a plain file.
    EXPECT_EQ(Names(), (std::vector<std::string>{"cavity.json", "link.json"}));
}

TEST_F(DesignFiles, WritesNothingWhereItCannot) {
    fs::create_directory(folder_ / "folder");
    std::string why;
    // A missing parent folder and a path that is a folder must both fail with these messages and
    // leave folder_ as it was, with nothing created inside the existing folder.
    EXPECT_FALSE(WriteDesignFile(folder_ / "missing" / "cavity.json", Other(), why));
    EXPECT_EQ(why, "No such file or directory");
    EXPECT_FALSE(WriteDesignFile(folder_ / "folder", Other(), why));
    EXPECT_EQ(why, "Is a directory");
    EXPECT_EQ(Names(), std::vector<std::string>{"folder"});
    EXPECT_TRUE(fs::is_empty(folder_ / "folder"));
}

TEST_F(DesignFiles, ReadsUpTo1MB) {
    const fs::path largest = folder_ / "largest.json";
    const fs::path larger = folder_ / "larger.json";
    // The padding keeps both files valid JSON, so only their sizes differ: largest is exactly
    // kLargestDesignFile bytes and larger is one byte more, which must be refused.
    Write(largest, kGood + std::string(kLargestDesignFile - kGood.size(), ' '));
    Write(larger, kGood + std::string(kLargestDesignFile + 1 - kGood.size(), '\n'));
    std::string why;
    EXPECT_TRUE(ReadDesignFile(largest, why).has_value()) << why;
    EXPECT_FALSE(ReadDesignFile(larger, why).has_value());
    EXPECT_EQ(why, "it is larger than 1 MB");
    EXPECT_FALSE(ReadDesignFile(folder_ / "none.json", why).has_value());
    EXPECT_EQ(why, "No such file or directory");
    EXPECT_FALSE(ReadDesignFile(folder_, why).has_value());
    EXPECT_EQ(why, "Is a directory");
}

// The reasons are the window's English ones whatever the locale.
TEST_F(DesignFiles, ReasonsInEnglishUnderAnyLocale) {
    // setlocale returns null when the locale is not installed, and the test is then skipped.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        GTEST_SKIP() << "no German locale here";
    }
    std::string why;
    const bool read = ReadDesignFile(folder_ / "none.json", why).has_value();
    // The C locale is restored right after the read and before any expectation, so the German
    // locale reaches no other code.
    std::setlocale(LC_ALL, "C");
    EXPECT_FALSE(read);
    EXPECT_EQ(why, "No such file or directory");
}

} // namespace
