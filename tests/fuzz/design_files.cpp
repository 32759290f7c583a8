/*
 * Builds fuzz cases for design files. Each case pairs bytes with a readable kind, an expected
 * verdict and, for accepted bytes, the design they should load as. GenerateDesignFile makes a
 * random Design with RandomDesign and turns it into key/value members with Members. One of
 * fourteen branches then keeps or corrupts those members, and Object writes them out with shuffled
 * order and random whitespace. Every random pick comes from the one Choices, so the same stream of
 * choices gives the same case. Branches that set no verdict leave DesignFileCase's default in
 * place.
 */
#include "design_files.h"

#include "window_driver.h"

#include <QStringList>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

// One member of the top-level object: its key and its value as JSON text.
struct Member {
    QByteArray key;
    QByteArray value;
};

// A JSON string for `text`: control characters, quotes, backslashes and lone surrogates
// escaped, other characters as UTF-8 or, when `escapeAll`, as \u escapes.
QByteArray JsonString(const QString& text, bool escapeAll) {
    QByteArray out = "\"";
    auto escape = [&out](char16_t unit) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(unit));
        out += buf;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        const char16_t u = ch.unicode();
        if (u == '"' || u == '\\') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u < 0x20 || u == 0x7f) {
            escape(u);
        } else if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            if (escapeAll) {
                escape(u);
                escape(text[i + 1].unicode());
            } else {
                out += text.mid(i, 2).toUtf8();
            }
            ++i;
        } else if (ch.isSurrogate() || escapeAll) {
            escape(u);
        } else {
            out += QString(ch).toUtf8();
        }
    }
    return out + "\"";
}

// The members of a good design file for `d`, version 1 written one of several ways.
std::vector<Member> Members(Choices& ch, const Design& d) {
    // A single draw decides escaping for every text in the file, so a file is either fully escaped
    // or uses raw UTF-8 throughout.
    const bool escapeAll = ch.Chance(0.3);
    std::vector<Member> members;
    for (const DesignText& t : DesignTexts()) {
        members.push_back({t.key, JsonString(d.*t.text, escapeAll)});
    }
    for (const DesignBox& b : DesignBoxes()) {
        members.push_back({b.key, d.*b.checked ? "true" : "false"});
    }
    // Each spelling is the number one in JSON; the last has more digits than a double keeps and
    // rounds to 1.
    static const char* const kOne[] = {"1",     "1.0",   "1e0",
                                       "10e-1", "0.1e1", "1.000000000000000000001"};
    // Plain "1" most of the time, so the odd spellings stay a minority.
    members.push_back({"version", ch.Chance(0.8) ? "1" : ch.Pick(kOne)});
    return members;
}

// A JSON value of no use to a design, nested `depth` deep.
QByteArray Nested(Choices& ch, int depth) {
    // Each level is an array or an object, and the closer is prepended so the brackets mirror. For
    // example, depth 2 with an array then an object gives [{"k":0}].
    QByteArray open;
    QByteArray close;
    for (int i = 0; i < depth; ++i) {
        if (ch.Chance(0.5)) {
            open += '[';
            close.prepend(']');
        } else {
            open += "{\"k\":";
            close.prepend('}');
        }
    }
    return open + "0" + close;
}

QByteArray Whitespace(Choices& ch) {
    // The empty string is listed twice, so no whitespace is the most likely pick (2 of 7).
    static const char* const kSpaces[] = {"", "", " ", "\n", "\t", "\r\n", "  "};
    return ch.Pick(kSpaces);
}

// The object with its members in a random order, with random whitespace.
QByteArray Object(Choices& ch, std::vector<Member> members) {
    // A partial shuffle from the end: each position swaps with one drawn by Below(i) only 30% of
    // the time, so files often keep most of Members' order.
    for (std::size_t i = members.size(); i > 1; --i) {
        if (ch.Chance(0.3)) {
            std::swap(members[i - 1], members[ch.Below(i)]);
        }
    }
    QByteArray out = Whitespace(ch) + "{";
    for (std::size_t i = 0; i < members.size(); ++i) {
        out += Whitespace(ch) + "\"" + members[i].key + "\"" + Whitespace(ch) + ":" +
               Whitespace(ch) + members[i].value + Whitespace(ch);
        if (i + 1 < members.size()) {
            out += ",";
        }
    }
    return out + "}" + Whitespace(ch);
}

// Returns members.size() when the key is absent. Callers index with the result, so they pass only
// keys that Members always produces.
std::size_t Find(const std::vector<Member>& members, const QByteArray& key) {
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (members[i].key == key) {
            return i;
        }
    }
    return members.size();
}

// The key of a text, a box or the version, at random.
QByteArray AnyKey(Choices& ch) {
    const std::size_t texts = DesignTexts().size();
    const std::size_t boxes = DesignBoxes().size();
    // One draw over texts + boxes + 1 slots, with the last slot standing for "version".
    const std::size_t i = ch.Below(texts + boxes + 1);
    if (i < texts) {
        return DesignTexts()[i].key;
    }
    if (i < texts + boxes) {
        return DesignBoxes()[i - texts].key;
    }
    return "version";
}

bool IsTextKey(const QByteArray& key) {
    for (const DesignText& t : DesignTexts()) {
        if (key == t.key) {
            return true;
        }
    }
    return false;
}

} // namespace

// Text values come from the caller's callback, one call per text key in DesignTexts order; each
// box is a coin flip.
Design RandomDesign(Choices& ch, const std::function<QString(const char* key)>& text) {
    Design d;
    for (const DesignText& t : DesignTexts()) {
        d.*t.text = text(t.key);
    }
    for (const DesignBox& b : DesignBoxes()) {
        d.*b.checked = ch.Chance(0.5);
    }
    return d;
}

DesignFileCase GenerateDesignFile(Choices& ch,
                                  const std::function<QString(const char* key)>& text) {
    const Design design = RandomDesign(ch, text);
    std::vector<Member> members = Members(ch, design);
    DesignFileCase c;
    // Values 0 to 2 give good files (3 of 14), 3 to 12 give the named faults, and 13 falls to the
    // random bytes of default.
    switch (ch.Below(14)) {
    case 0:
    case 1:
    case 2: { // good, perhaps with keys of no use
        c.kind = QStringLiteral("a design");
        if (ch.Chance(0.3)) {
            static const char* const kExtra[] = {"\"x\"",       "null", "[1, 2]", "{\"a\": 1}",
                                                 "\"\\ud800\"", "-0",   "true"};
            members.push_back({ch.Chance(0.5) ? "comment" : "A", ch.Pick(kExtra)});
            c.kind += QStringLiteral(" with a key of no use");
        }
        c.bytes = Object(ch, members);
        if (ch.Chance(0.2)) {
            // Replaces the shuffled object but keeps the same design, so the window's own output
            // must load back to it.
            c.bytes = DesignJson(design); // as the window writes it
            c.kind = QStringLiteral("a design as written");
        }
        c.verdict = DesignVerdict::Accept;
        c.design = design;
        break;
    }
    case 3: { // at the size limit, or one byte over it or far over
        // 40% exactly at kLargestDesign; otherwise 70% one byte over, else three times the limit.
        const qint64 size = ch.Chance(0.4)   ? kLargestDesign
                            : ch.Chance(0.7) ? kLargestDesign + 1
                                             : 3 * kLargestDesign;
        Design held = design;
        QByteArray object = Object(ch, members);
        // Padding needs the object no longer than size. Texts may be too long for that, so the
        // starting design's JSON is used and its design becomes the expected one.
        if (object.size() > size) { // texts too long to pad: the starting design instead
            held = Design{};
            object = DesignJson(held);
        }
        // Trailing spaces or newlines keep the JSON valid, so only the size can decide the
        // verdict.
        object += QByteArray(size - object.size(), ch.Chance(0.5) ? ' ' : '\n');
        c.bytes = object;
        c.kind = QStringLiteral("%1 bytes").arg(size);
        // Only files at or under the limit are expected to load.
        if (size <= kLargestDesign) {
            c.verdict = DesignVerdict::Accept;
            c.design = held;
        }
        break;
    }
    case 4: { // truncated before its closing brace
        const QByteArray whole = Object(ch, members);
        // The length is drawn below one past the last '}', so the closing brace is always cut off
        // and the result may even be empty.
        c.bytes = whole.left(static_cast<qsizetype>(ch.Below(whole.lastIndexOf('}') + 1)));
        c.kind =
            QStringLiteral("truncated to %1 of %2 bytes").arg(c.bytes.size()).arg(whole.size());
        break;
    }
    case 5: { // a member of the wrong type
        const QByteArray key = AnyKey(ch);
        static const char* const kForText[] = {
            "10.71", "1", "true", "null", "[\"1\"]", "{\"text\": \"1\"}", "false", "-0"};
        static const char* const kForBox[] = {"\"true\"", "1", "0", "null", "[true]", "{}", "\"\""};
        static const char* const kForVersion[] = {"\"1\"", "true", "null", "[1]", "{}"};
        // The value pool is chosen by the key's kind, so each value has the wrong type for that
        // member.
        const char* value = key == "version" ? ch.Pick(kForVersion)
                            : IsTextKey(key) ? ch.Pick(kForText)
                                             : ch.Pick(kForBox);
        members[Find(members, key)].value = value;
        c.bytes = Object(ch, members);
        c.kind = QStringLiteral("%1 as %2").arg(QString::fromLatin1(key), QLatin1String(value));
        break;
    }
    case 6: { // a member missing
        const QByteArray key = AnyKey(ch);
        // The key always exists in members, so the erase removes exactly one member.
        members.erase(members.begin() + static_cast<long>(Find(members, key)));
        c.bytes = Object(ch, members);
        c.kind = QStringLiteral("no %1").arg(QString::fromLatin1(key));
        break;
    }
    case 7: { // a version that is not 1, or a huge number in its place or a text's
        static const char* const kNumbers[] = {
            "2",
            "0",
            "-1",
            "1.5",
            "0.9999999999999999",
            "1e400",
            "-1e400",
            "1e-400",
            "18446744073709551617",
            "1000000000000000000000000000000000000000000000000000000001",
            "NaN",
            "Infinity",
            "-0",
            "01"};
        // Mostly the version; otherwise any key, so a text or box can also get a number.
        const QByteArray key = ch.Chance(0.7) ? QByteArray("version") : AnyKey(ch);
        const char* value = ch.Pick(kNumbers);
        members[Find(members, key)].value = value;
        c.bytes = Object(ch, members);
        c.kind = QStringLiteral("%1 as %2").arg(QString::fromLatin1(key), QLatin1String(value));
        break;
    }
    case 8: { // deep nesting: in a member of the design, or in a key of no use
        static const int kDepths[] = {2, 64, 1000, 1024, 1025, 5000, 100000};
        const int depth = ch.Pick(kDepths);
        if (ch.Chance(0.5)) {
            const QByteArray key = AnyKey(ch);
            // Nesting inside a real member makes that member the wrong type whatever the depth.
            members[Find(members, key)].value = Nested(ch, depth);
            c.kind = QStringLiteral("%1 nested %2 deep").arg(QString::fromLatin1(key)).arg(depth);
        } else {
            members.push_back({"deep", Nested(ch, depth)});
            c.kind = QStringLiteral("a key of no use nested %1 deep").arg(depth);
            // An unused key nested deep may be rejected for depth or skipped and accepted, so
            // either verdict passes, and the design is kept for the accepting case.
            c.verdict = DesignVerdict::Either;
            c.design = design;
        }
        c.bytes = Object(ch, members);
        break;
    }
    case 9: { // bytes that are not UTF-8 inside a text
        static const char* const kBad[] = {"\xff",
                                           "\xfe",
                                           "\x80",
                                           "\xc0\x80",
                                           "\xc1\xbf",
                                           "\xe2\x82",
                                           "\xed\xa0\x80",
                                           "\xf4\x90\x80\x80",
                                           "\xf8\x88\x80\x80\x80",
                                           "\xe0\x80\xaf",
                                           "\xc3"};
        // Only text keys are picked, since their values are quoted strings to insert into.
        const QByteArray key = DesignTexts()[ch.Below(DesignTexts().size())].key;
        QByteArray& value = members[Find(members, key)].value;
        const QByteArray bad = ch.Pick(kBad);
        // The offset of one keeps the bytes after the opening quote, so they sit inside the JSON
        // string.
        value.insert(1 + static_cast<qsizetype>(ch.Below(value.size() - 1)), bad);
        c.bytes = Object(ch, members);
        c.kind = QStringLiteral("%1 with bytes %2")
                     .arg(QString::fromLatin1(key), QString::fromLatin1(bad.toHex(' ')));
        break;
    }
    case 10: { // a text longer than a field holds
        const QByteArray key = DesignTexts()[ch.Below(DesignTexts().size())].key;
        // Either one character past kLongestDesignText or far beyond it. Nines need no escaping,
        // so the quoted length equals the text length.
        const qsizetype length = ch.Chance(0.5) ? kLongestDesignText + 1 : 200000;
        members[Find(members, key)].value = "\"" + QByteArray(length, '9') + "\"";
        c.bytes = Object(ch, members);
        c.kind = QStringLiteral("%1 of %2 characters").arg(QString::fromLatin1(key)).arg(length);
        break;
    }
    case 11: { // not an object
        static const char* const kNotObjects[] = {
            "",  " ", "[]", "[{}]",    "\"design\"",     "1",     "null", "true",
            "{", "}", "{}", "{\"a\"}", "\xef\xbb\xbf{}", "{} {}", "{,}"};
        // Each candidate is whole and fixed, so the kind shows its bytes in hex to tell empty,
        // whitespace and brace-only inputs apart.
        c.bytes = ch.Pick(kNotObjects);
        c.kind = QStringLiteral("not a design: %1").arg(QString::fromLatin1(c.bytes.toHex(' ')));
        break;
    }
    case 12: { // a design followed by more
        static const char* const kTails[] = {"x", "{}", ",", "\"", "]", "0", "//", "\x00"};
        // A complete object followed by a trailing byte, which a strict reader must not ignore.
        c.bytes = Object(ch, members) + QByteArray(ch.Pick(kTails), 1);
        c.kind = QStringLiteral("a design with something after it");
        break;
    }
    default: { // random bytes
        // Up to 4096 bytes; the n > 0 check below keeps c.bytes[0] from indexing an empty array.
        const int n = static_cast<int>(ch.Below(4096));
        c.bytes.reserve(n);
        for (int i = 0; i < n; ++i) {
            c.bytes += static_cast<char>(ch.Below(256));
        }
        // Half the time the first byte is '{', so the bytes start like an object and reach past a
        // reader's first check.
        if (ch.Chance(0.5) && n > 0) {
            c.bytes[0] = '{';
        }
        c.kind = QStringLiteral("%1 random bytes").arg(n);
        break;
    }
    }
    return c;
}
