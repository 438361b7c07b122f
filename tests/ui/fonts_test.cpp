// Every language that a listed voice reads, and emoji, show in the edit box as
// letters rather than empty boxes. Their characters and scripts come from the
// installed voices' languages through CLDR's data (ICU), so a voice added
// later is checked too.
#include <gtest/gtest.h>
#include <unicode/uloc.h>
#include <unicode/ulocdata.h>
#include <unicode/ures.h>
#include <unicode/uscript.h>
#include <unicode/uset.h>

#include <QGlyphRun>
#include <QPlainTextEdit>
#include <QTextLayout>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/speech/voice_catalogue.h"
#include "ui/main_window.h"

namespace {

using UniqueSet = std::unique_ptr<USet, decltype(&uset_close)>;

/**
 * Languages of espeak-ng's that CLDR does not know, or writes otherwise than
 * espeak-ng reads them.
 */
const std::map<std::string, UScriptCode> kScriptsOutsideCldr = {
    // CLDR's likely script for Ancient Greek is the Cypriot syllabary.
    {"grc", USCRIPT_GREEK},
    {"cmn", USCRIPT_HAN},
    {"nog", USCRIPT_CYRILLIC},
    {"nci", USCRIPT_LATIN},
    {"lfn", USCRIPT_LATIN},
    {"py", USCRIPT_LATIN},
    {"qdb", USCRIPT_LATIN},
    {"qya", USCRIPT_LATIN},
    {"sjn", USCRIPT_LATIN},
    // espeak-ng also reads Klingon's pIqaD letters in the private use area, which no
    // Debian font has; its Latin transcription is what shows.
    {"piqd", USCRIPT_LATIN},
};

std::string MaximizedLocale(const std::string& tag) {
    UErrorCode status = U_ZERO_ERROR;
    char locale[ULOC_FULLNAME_CAPACITY];
    char maximized[ULOC_FULLNAME_CAPACITY];
    uloc_forLanguageTag(tag.c_str(), locale, sizeof locale, nullptr, &status);
    uloc_addLikelySubtags(locale, maximized, sizeof maximized, &status);
    return U_SUCCESS(status) ? maximized : "";
}

std::string LanguageOf(const std::string& locale) {
    char language[ULOC_LANG_CAPACITY] = "";
    UErrorCode status = U_ZERO_ERROR;
    uloc_getLanguage(locale.c_str(), language, sizeof language, &status);
    return language;
}

/** The scripts a language tag is written in, e.g. "ja" → Katakana, Hiragana, Han. */
std::vector<UScriptCode> ScriptsOf(const std::string& tag) {
    const std::string locale = MaximizedLocale(tag);
    if (const auto known = kScriptsOutsideCldr.find(LanguageOf(locale)); known != kScriptsOutsideCldr.end())
        return {known->second};
    UScriptCode codes[8];
    UErrorCode status = U_ZERO_ERROR;
    const int count = uscript_getCode(locale.c_str(), codes, 8, &status);
    return U_SUCCESS(status) ? std::vector<UScriptCode>(codes, codes + count) : std::vector<UScriptCode>{};
}

UniqueSet SetFromPattern(const std::u16string& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UniqueSet set(uset_openPattern(pattern.data(), static_cast<int32_t>(pattern.size()), &status), &uset_close);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    return set;
}

/** The exemplar characters of @p locale: the letters its language is commonly written with. */
UniqueSet ExemplarsOf(const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<ULocaleData, decltype(&ulocdata_close)> data(ulocdata_open(locale.c_str(), &status),
                                                                       &ulocdata_close);
    UniqueSet set(ulocdata_getExemplarSet(data.get(), nullptr, 0, ULOCDATA_ES_STANDARD, &status), &uset_close);
    EXPECT_TRUE(U_SUCCESS(status)) << locale << ": " << u_errorName(status);
    return set;
}

std::string ScriptSubtag(const std::string& locale) {
    char script[ULOC_SCRIPT_CAPACITY] = "";
    UErrorCode status = U_ZERO_ERROR;
    uloc_getScript(locale.c_str(), script, sizeof script, &status);
    return script;
}

/**
 * The characters to check for @p script: its letters and marks in the Basic
 * Multilingual Plane up to Unicode 13, the version of Debian 12's fonts (the
 * other planes hold historic and rare forms). Han and Hangul have tens of
 * thousands of those; for them it is the common characters of the main
 * language that writes the script as @p locale does (Simplified or
 * Traditional Chinese, Japanese, Korean).
 */
UniqueSet CharactersOfScript(UScriptCode script, const std::string& locale) {
    if (script == USCRIPT_HAN || script == USCRIPT_HANGUL) {
        // The main language writing it: "Hans" → Chinese, "Jpan" → Japanese.
        const std::string subtag = ScriptSubtag(locale);
        return ExemplarsOf(MaximizedLocale("und-" + (subtag.empty() ? uscript_getShortName(script) : subtag)));
    }
    const std::string name = uscript_getShortName(script);
    return SetFromPattern(u"[[:sc=" + std::u16string(name.begin(), name.end()) +
                          u":]&[[:L:][:M:]]&[:Age=13.0:]&[\\u0000-\\uFFFF]]");
}

/** Whether CLDR has data of @p locale's own language, rather than only the root's. */
bool HasOwnData(const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UResourceBundle, decltype(&ures_close)> bundle(ures_open(nullptr, locale.c_str(), &status),
                                                                         &ures_close);
    const char* actual = ures_getLocaleByType(bundle.get(), ULOC_ACTUAL_LOCALE, &status);
    return U_SUCCESS(status) && actual && LanguageOf(actual) == LanguageOf(locale);
}

/**
 * The characters a language is written with: its exemplar characters where
 * CLDR has the language, else every letter of the scripts it is written in.
 */
UniqueSet CharactersOf(const std::string& tag) {
    const std::string locale = MaximizedLocale(tag);
    if (!kScriptsOutsideCldr.count(LanguageOf(locale)) && HasOwnData(locale)) return ExemplarsOf(locale);
    UniqueSet all(uset_openEmpty(), &uset_close);
    for (const UScriptCode script : ScriptsOf(tag)) uset_addAll(all.get(), CharactersOfScript(script, locale).get());
    return all;
}

/** Every item (character or cluster) of @p set, one per line. */
QString LinesOf(const USet* set) {
    QString text;
    for (int32_t i = 0; i < uset_getItemCount(set); ++i) {
        UChar32 start = 0;
        UChar32 end = 0;
        char16_t cluster[64];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = uset_getItem(set, i, &start, &end, cluster, 64, &status);
        if (length > 0) {
            text += QString::fromUtf16(cluster, length) + u'\n';
            continue;
        }
        for (char32_t c = start; c <= static_cast<char32_t>(end); ++c) text += QString::fromUcs4(&c, 1) + u'\n';
    }
    return text;
}

/** The glyphs, by font, that @p font and its fallbacks draw @p line with, as the edit box does. */
QList<QGlyphRun> GlyphRuns(const QString& line, const QFont& font) {
    QTextLayout layout(line, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.glyphRuns();
}

/** The lines of @p text that @p font and its fallbacks draw with a missing glyph (an empty box). */
QStringList LinesShownAsBoxes(const QString& text, const QFont& font) {
    QStringList boxed;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        // A box is glyph 0 of a real font, or any glyph of Qt's box engine, which
        // stands in for a script no font supports and has no font tables.
        const QList<QGlyphRun> runs = GlyphRuns(line, font);
        if (runs.isEmpty() || std::any_of(runs.begin(), runs.end(), [](const QGlyphRun& run) {
                return run.rawFont().fontTable("head").isEmpty() || run.glyphIndexes().contains(0);
            }))
            boxed << line;
    }
    return boxed;
}

QString CodePoints(const QStringList& lines) {
    QStringList points;
    for (const QString& line : lines.mid(0, 12))
        for (const char32_t c : line.toUcs4())
            points << QStringLiteral("U+%1").arg(c, 4, 16, QLatin1Char('0')).toUpper();
    return points.join(u' ');
}

class FontsTest : public ::testing::Test {
protected:
    QFont EditBoxFont() const { return window.编辑框1->font(); }
    MainWindow window;
};

TEST_F(FontsTest, EveryLanguageAListedVoiceReadsShowsInTheEditBox) {
    const auto& voices = speech::InstalledVoices();
    ASSERT_FALSE(voices.empty());
    std::map<std::vector<std::string>, std::string> voice_of_languages;
    for (const auto& voice : voices) {
        std::vector<std::string> tags;
        for (const auto& language : voice.languages) tags.push_back(language.tag);
        voice_of_languages.try_emplace(tags, voice.name);
    }
    for (const auto& [tags, voice] : voice_of_languages) {
        UniqueSet characters(uset_openEmpty(), &uset_close);
        for (const std::string& tag : tags) uset_addAll(characters.get(), CharactersOf(tag).get());
        if (uset_isEmpty(characters.get())) {
            ADD_FAILURE() << voice << ": no script known for its languages; add them to kScriptsOutsideCldr";
            continue;
        }
        const QStringList boxed = LinesShownAsBoxes(LinesOf(characters.get()), EditBoxFont());
        EXPECT_TRUE(boxed.empty()) << voice << ": " << boxed.size() << " characters without a font, e.g. "
                                   << CodePoints(boxed).toStdString();
    }
}

TEST_F(FontsTest, EmojiShowInTheEditBox) {
    const UniqueSet emoji = SetFromPattern(u"[:Emoji_Presentation:]");
    ASSERT_GT(uset_size(emoji.get()), 1000);
    const QStringList boxed = LinesShownAsBoxes(LinesOf(emoji.get()), EditBoxFont());
    EXPECT_TRUE(boxed.empty()) << boxed.size() << " emoji without a font, e.g. " << CodePoints(boxed).toStdString();

    // Those that no text font has come in colour: from a font with colour bitmaps or layers.
    const QStringList lines = LinesOf(emoji.get()).split(u'\n', Qt::SkipEmptyParts);
    const bool in_colour = std::any_of(lines.begin(), lines.end(), [this](const QString& line) {
        const QList<QGlyphRun> runs = GlyphRuns(line, EditBoxFont());
        return std::any_of(runs.begin(), runs.end(), [](const QGlyphRun& run) {
            return !run.rawFont().fontTable("CBDT").isEmpty() || !run.rawFont().fontTable("COLR").isEmpty();
        });
    });
    EXPECT_TRUE(in_colour) << "no emoji is drawn by a colour font";
}

}  // namespace
