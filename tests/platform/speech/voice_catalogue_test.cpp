/*
 * Checks which voice becomes the default for a user and in what order the others follow.
 * UserLocale reads the locale from the environment, and OrderForLocale puts the voice that suits
 * it first and sorts the rest by name. The rules are tried on a small made-up catalogue, where
 * every expected result can be worked out by hand, and then on the voices the synthesis service
 * really reports.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/synthesis/synthesis_service.h"
#include "platform/speech/voice_catalogue.h"

using namespace speech;

namespace {

std::vector<std::string> Names(const std::vector<VoiceInfo>& voices) {
    std::vector<std::string> names;
    for (const VoiceInfo& voice : voices) names.push_back(voice.name);
    return names;
}

// A few voices as espeak-ng describes them, deliberately out of order.
std::vector<VoiceInfo> SmallCatalogue() {
    // Each voice has a name, an identifier and its languages with a priority, where the lower
    // number is preferred. Plain "en" has 2 for Great Britain, 3 for America and 4 for Scotland,
    // so Great Britain wins whenever no region matches. Both Mandarin voices have 5 for "zh", a
    // tie that the one reading Latin letters as English must win.
    return {
        {"German", "gmw/de", {{5, "de"}}},
        {"English (America)", "gmw/en-US", {{2, "en-us"}, {3, "en"}}},
        {"Chinese (Mandarin, latin as English)", "sit/cmn", {{5, "cmn"}, {5, "zh"}}},
        {"English (Great Britain)", "gmw/en", {{2, "en-gb"}, {2, "en"}}},
        {"Chinese (Mandarin, latin as Pinyin)", "sit/cmn-Latn-pinyin", {{5, "cmn-latn-pinyin"}, {5, "zh"}}},
        {"English (Scotland)", "gmw/en-GB-scotland", {{5, "en-gb-scotland"}, {4, "en"}}},
        {"Chinese (Cantonese, latin as Jyutping)", "sit/yue-Latn-jyutping", {{5, "yue"}, {8, "zh"}}},
        {"Chinese (Cantonese)", "sit/yue", {{5, "yue"}, {8, "zh"}}},
    };
}

TEST(VoiceOrderTest, TheVoiceForTheUsersLanguageComesFirstThenTheRestByName) {
    struct Row {
        const char* locale;
        const char* first;
    } table[] = {
        {"zh_CN.UTF-8", "Chinese (Mandarin, latin as English)"},  // English words as English, Han as Chinese
        {"zh_TW", "Chinese (Mandarin, latin as English)"},
        {"zh_HK.UTF-8", "Chinese (Cantonese)"},
        {"yue_HK", "Chinese (Cantonese)"},
        {"en_US.UTF-8", "English (America)"},
        {"en_GB.UTF-8@euro", "English (Great Britain)"},
        {"en_IN.UTF-8", "English (Great Britain)"},  // no Indian voice: the best plain English one
        {"de_AT.UTF-8", "German"},
        {"C", "English (Great Britain)"},
        {"POSIX", "English (Great Britain)"},
        {"C.UTF-8", "English (Great Britain)"},
        {"xx_YY.UTF-8", "English (Great Britain)"},
    };
    // The front voice is taken out of the sorted list, so order by name holds only from the second
    // entry on. The size is asserted first because that range needs at least one name, and it also
    // shows that no voice was lost or doubled.
    for (const Row& row : table) {
        const std::vector<std::string> names = Names(OrderForLocale(SmallCatalogue(), row.locale));
        ASSERT_EQ(names.size(), 8u) << row.locale;
        EXPECT_EQ(names.front(), row.first) << row.locale;
        EXPECT_TRUE(std::is_sorted(names.begin() + 1, names.end())) << row.locale;
    }
}

TEST(VoiceOrderTest, WithNoEnglishVoiceTheListIsSimplySortedByName) {
    // Neither the locale nor the English fallback finds a voice here, so none is moved to the
    // front. An empty list must come back empty rather than be asked for its first voice.
    std::vector<VoiceInfo> voices = {{"Welsh", "cel/cy", {{5, "cy"}}}, {"Basque", "eu", {{5, "eu"}}}};
    EXPECT_EQ(Names(OrderForLocale(voices, "C")), (std::vector<std::string>{"Basque", "Welsh"}));
    EXPECT_TRUE(OrderForLocale({}, "zh_CN.UTF-8").empty());
}

TEST(UserLocaleTest, TakesTheFirstOfLcAllLcMessagesAndLangThatIsSet) {
    struct Row {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    } table[] = {
        {"de_DE.UTF-8", "fr_FR.UTF-8", "en_US.UTF-8", "de_DE.UTF-8"},
        {"", "fr_FR.UTF-8", "en_US.UTF-8", "fr_FR.UTF-8"},
        {nullptr, nullptr, "zh_CN.UTF-8", "zh_CN.UTF-8"},
        {nullptr, nullptr, nullptr, "C"},
    };
    // A null pointer removes the variable, while "" sets it to nothing. The second row shows that
    // an empty LC_ALL is passed over just like a missing one.
    auto put = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    // All three are written for every row, so nothing from the user's own environment or the row
    // before can decide the result.
    for (const Row& row : table) {
        put("LC_ALL", row.lcAll);
        put("LC_MESSAGES", row.lcMessages);
        put("LANG", row.lang);
        EXPECT_EQ(UserLocale(), row.expected);
    }
}

TEST(InstalledVoicesTest, EspeakNgVoicesAreListedWithTheLocalesVoiceFirst) {
    const std::vector<VoiceInfo> voices = synthesis::TheSynthesis().Voices();
    // Asserted, because front() below needs a list that is not empty.
    ASSERT_GT(voices.size(), 100u) << "espeak-ng-data brings about 130 voices";
    struct Row {
        const char* locale;
        const char* first;
    } table[] = {
        {"zh_CN.UTF-8", "Chinese (Mandarin, latin as English)"},
        {"zh_HK.UTF-8", "Chinese (Cantonese)"},
        {"en_US.UTF-8", "English (America)"},
        {"C", "English (Great Britain)"},
        {"fr_CA.UTF-8", "French (France)"},
    };
    // "fr_CA" has no voice of its own region expected here, so the French of France is taken
    // rather than the English fallback.
    for (const Row& row : table) EXPECT_EQ(OrderForLocale(voices, row.locale).front().name, row.first) << row.locale;
}

}  // namespace
