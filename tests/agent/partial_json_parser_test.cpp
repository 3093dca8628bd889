/*
 * Tests PartialJSONParser, which is fed tool-call argument text piece by piece. After each feed it
 * reports the face and message string values seen so far, plus the message text that is new since
 * the last report. A parameterized table feeds fixed cuts and checks each ParseResult. A
 * randomized test compares the parser with Rescan, a simple reader that scans the whole
 * accumulated text again on every feed, under many random cut points. A last test checks that
 * reset clears all state between calls; PrintTo lets gtest print a ParseResult when an expectation
 * fails.
 */
#include "agent/partial_json_parser.h"
#include "core/text.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

// How gtest shows a result that differs.
void PrintTo(const PartialJSONParser::ParseResult& result, std::ostream* out) {
    // Present values are printed quoted and absent ones as none, so an empty string and a missing
    // value print differently.
    auto show = [](const std::optional<QString>& value) {
        return value ? "\"" + value->toStdString() + "\"" : std::string("none");
    };
    *out << "{face " << show(result.face) << ", message " << show(result.message) << ", new " << show(result.newText)
         << "}";
}

namespace {

using Result = PartialJSONParser::ParseResult;

// Short spellings for the optional fields of expected results in the table below.
std::optional<QString> none() {
    return std::nullopt;
}
// Reads UTF-16 literals, so the table can hold lone surrogates and combining marks exactly as fed.
std::optional<QString> text(const char16_t* value) {
    return QString::fromUtf16(value);
}

// One feed: the piece given and the full result expected right after it.
struct Step {
    const char16_t* piece;
    Result expected;
};

struct ParseCase {
    const char* name;
    std::vector<Step> steps;
};

class PartialJSONParserTable : public testing::TestWithParam<ParseCase> {};

// One parser takes all steps of a case in order, so each expected result depends on every earlier
// piece; SCOPED_TRACE names the step that failed.
TEST_P(PartialJSONParserTable, EachPieceGivesItsResult) {
    PartialJSONParser parser;
    int index = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(testing::Message() << "piece " << index++);
        EXPECT_EQ(parser.feed(QString::fromUtf16(step.piece)), step.expected);
    }
}

// The cases pin down these rules. Face is reported only once its closing quote has arrived, and
// after that it never changes. Message is reported as soon as one character past its opening quote
// is in, or once it closes empty. newText holds only what lies past the text reported before, and
// it is absent when no whole new character was added.
const ParseCase parseCases[] = {
    {"FiveCutsOfFaceAndMessage",
     {{u"{\"fa", {none(), none(), none()}},
      {u"ce\": \"hap", {none(), none(), none()}},
      {u"py\", \"mes", {text(u"happy"), none(), none()}},
      {u"sage\": \"Hel", {text(u"happy"), text(u"Hel"), text(u"Hel")}},
      {u"lo\"}", {text(u"happy"), text(u"Hello"), text(u"lo")}}}},
    {"MessageBeforeFace",
     {{u"{\"message\": \"Hi the", {none(), text(u"Hi the"), text(u"Hi the")}},
      {u"re\", \"face\": \"sm", {none(), text(u"Hi there"), text(u"re")}},
      {u"ug\"}", {text(u"smug"), text(u"Hi there"), none()}}}},
    {"BackslashAtTheEndWaitsForItsEscape",
     {{u"{\"message\": \"a\\", {none(), text(u"a"), text(u"a")}},
      {u"nb", {none(), text(u"a\nb"), text(u"\nb")}},
      {u"\\\"q\\\\\\t\\r\"", {none(), text(u"a\nb\"q\\\t\r"), text(u"\"q\\\t\r")}}}},
    {"UnicodeEscapeStaysAsWritten",
     {{u"{\"message\": \"caf\\u00e9\"}", {none(), text(u"caf\\u00e9"), text(u"caf\\u00e9")}}}},
    {"EmptyFaceIsPresent", {{u"{\"face\": \"\", \"message\": \"", {text(u""), none(), none()}}}},
    {"OpeningQuoteAloneGivesNoMessage",
     {{u"{\"face\":\"a\",\"message\":\"", {text(u"a"), none(), none()}}, {u"\"", {text(u"a"), text(u""), none()}}}},
    {"CombiningMarkAloneAddsNothing",
     {{u"{\"message\": \"caf", {none(), text(u"caf"), text(u"caf")}},
      {u"e", {none(), text(u"cafe"), text(u"e")}},
      {u"\u0301", {none(), text(u"cafe\u0301"), none()}},
      {u"!", {none(), text(u"cafe\u0301!"), text(u"!")}}}},
    {"EmojiJoinedPieceByPiece",
     {{u"{\"message\": \"\U0001F469", {none(), text(u"\U0001F469"), text(u"\U0001F469")}},
      {u"\u200D", {none(), text(u"\U0001F469\u200D"), none()}},
      {u"\U0001F4BB ok", {none(), text(u"\U0001F469\u200D\U0001F4BB ok"), text(u" ok")}}}},
    {"NonStringValuesGiveNothing", {{u"{\"face\": 3, \"message\": true}", {none(), none(), none()}}}},
    {"NullFaceNeverComesEvenWhenAStringFollows",
     {{u"{\"face\": null, \"message\": \"x\", \"face\": \"y\"}", {none(), text(u"x"), text(u"x")}}}},
    {"SpacesAndLineBreaksBeforeTheValue",
     {{u"{\"face\"\n :\n\t \"ok\", \"message\" :", {text(u"ok"), none(), none()}},
      {u"   ", {text(u"ok"), none(), none()}},
      {u" \"go", {text(u"ok"), text(u"go"), text(u"go")}}}},
    {"KeyCutAcrossManyPieces",
     {{u"{\"", {none(), none(), none()}},
      {u"m", {none(), none(), none()}},
      {u"essag", {none(), none(), none()}},
      {u"e\"", {none(), none(), none()}},
      {u":\"z\"", {none(), text(u"z"), text(u"z")}}}},
    {"FaceIsReadOnce",
     {{u"{\"face\": \"a\"}", {text(u"a"), none(), none()}}, {u"{\"face\": \"b\"}", {text(u"a"), none(), none()}}}},
    {"SurrogatePairCutInHalf",
     {{u"{\"message\": \"x\xD83D", {none(), text(u"x"), text(u"x")}},
      {u"\xDE00", {none(), text(u"x\U0001F600"), text(u"\U0001F600")}}}},
};

// Names each instance after its case, so a failure reads, for example, FiveCutsOfFaceAndMessage.
INSTANTIATE_TEST_SUITE_P(Cases, PartialJSONParserTable, testing::ValuesIn(parseCases),
                         [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// The Part's reading, rescanning the whole text at every feed: what the
// resuming reader must agree with, whatever the cuts.
struct Rescan {
    // Every piece seen so far; feed rescans it from the start each time.
    QString accumulated;
    // Grapheme count, per graphemeCount, of the message when newText was last reported, so newText
    // always starts on a whole character.
    qsizetype lastMessageLength = 0;
    // Set once a face value has closed, then kept even if a later face key appears.
    std::optional<QString> face;

    static std::optional<std::pair<QString, bool>> value(const QString& key, const QString& text) {
        const qsizetype at = text.indexOf(QLatin1Char('"') + key + QLatin1Char('"'));
        if (at < 0)
            return std::nullopt;
        // The colon is searched from just past the quoted key, which is key.size() + 2 characters
        // long.
        qsizetype i = text.indexOf(QLatin1Char(':'), at + key.size() + 2);
        if (i < 0)
            return std::nullopt;
        ++i;
        while (i < text.size() && text[i].isSpace())
            ++i;
        if (i >= text.size() || text[i] != u'"')
            return std::nullopt;
        QString out;
        for (++i; i < text.size(); ++i) {
            if (text[i] == u'"')
                return std::pair{out, true};
            if (text[i] == u'\\') {
                if (i + 1 >= text.size())
                    break;
                const QChar n = text[++i];
                if (n == u'n')
                    out += u'\n';
                else if (n == u't')
                    out += u'\t';
                else if (n == u'r')
                    out += u'\r';
                else if (n == u'"' || n == u'\\')
                    out += n;
                else
                    out += QStringLiteral("\\") + n;
                continue;
            }
            out += text[i];
        }
        return std::pair{out, false};
    }

    // message counts once it is closed or non-empty, so an opening quote alone gives nothing.
    // newText is reported only when the grapheme count grows. After cafe, adding a combining mark
    // keeps four graphemes, so there is no newText; the next ! then gives only !, because the
    // first four graphemes already include the mark.
    Result feed(const QString& piece) {
        accumulated += piece;
        // face is looked for only until it is found, and taken only when complete, so later face
        // keys never replace it.
        if (!face) {
            const auto found = value(QStringLiteral("face"), accumulated);
            if (found && found->second)
                face = found->first;
        }
        Result result{face, std::nullopt, std::nullopt};
        const auto message = value(QStringLiteral("message"), accumulated);
        if (message && (message->second || !message->first.isEmpty()))
            result.message = message->first;
        if (result.message) {
            const qsizetype length = graphemeCount(*result.message);
            if (lastMessageLength < length) {
                result.newText = result.message->mid(leftGraphemes(*result.message, lastMessageLength).size());
                lastMessageLength = length;
            }
        }
        return result;
    }
};

TEST(PartialJSONParserTest, AgreesWithRescanningUnderRandomCuts) {
    const QStringList documents = {
        QStringLiteral("{\"face\": \"happy\", \"message\": \"Hello there, \\\"friend\\\"!\\nHow\\tare you?\"}"),
        QStringLiteral("{\"message\":\"caf\u00e9 \\u00e9 na\u0308ive \U0001F469\u200D\U0001F4BB\",\"face\":\"calm\"}"),
        QStringLiteral("{ \"face\" : \"a\\\\b\" , \"message\" : \"\\\\\\\\x\\/y\" }"),
    };
    QRandomGenerator random(42);
    for (const QString& document : documents) {
        for (int round = 0; round < 200; ++round) {
            PartialJSONParser parser;
            Rescan reference;
            qsizetype at = 0;
            while (at < document.size()) {
                qsizetype length = 1 + random.bounded(6);
                // A piece that is not the last is grown by one when it would end on a high
                // surrogate, so a surrogate pair is never split in this test.
                if (at + length < document.size() && document[at + length - 1].isHighSurrogate())
                    ++length;
                const QString piece = document.mid(at, length);
                at += length;
                // ASSERT ends the test at the first disagreement; the message shows the document
                // and the offset reached.
                ASSERT_EQ(parser.feed(piece), reference.feed(piece)) << document.toStdString() << " at " << at;
            }
        }
    }
}

TEST(PartialJSONParserTest, ResetStartsAnotherCall) {
    PartialJSONParser parser;
    parser.feed(QStringLiteral("{\"face\":\"a\",\"message\":\"one\"}"));
    // After reset the old face a is gone as well, not just the accumulated text.
    parser.reset();
    EXPECT_TRUE(parser.accumulated().isEmpty());
    const Result result = parser.feed(QStringLiteral("{\"message\":\"t"));
    EXPECT_EQ(result, (Result{none(), text(u"t"), text(u"t")}));
}

}  // namespace
