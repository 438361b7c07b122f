/*
 * Walks a synthesized utterance from words to syllables to segments and joins the segments' names,
 * as they are or turned into IPA. Going by way of the syllables gives each segment its syllable's
 * stress and passes over pauses, which belong to no syllable.
 */
#include "worker/flite/flite_phones.h"

#include <flite/flite.h>

#include <cstring>
#include <string_view>

namespace {

struct Phone {
    std::string_view cmu;
    std::string_view ipa;
};
// CMU's US English phones (cmulex) in the IPA; unstressed ah and er are the schwas.
constexpr Phone kPhones[] = {
    {"aa", "ɑ"},  {"ae", "æ"}, {"ah", "ʌ"},  {"ao", "ɔ"}, {"aw", "aʊ"}, {"ax", "ə"},  {"axr", "ɚ"},
    {"ay", "aɪ"}, {"b", "b"},  {"ch", "tʃ"}, {"d", "d"},  {"dh", "ð"},  {"eh", "ɛ"},  {"er", "ɝ"},
    {"ey", "eɪ"}, {"f", "f"},  {"g", "ɡ"},   {"hh", "h"}, {"ih", "ɪ"},  {"iy", "i"},  {"jh", "dʒ"},
    {"k", "k"},   {"l", "l"},  {"m", "m"},   {"n", "n"},  {"ng", "ŋ"},  {"ow", "oʊ"}, {"oy", "ɔɪ"},
    {"p", "p"},   {"r", "ɹ"},  {"s", "s"},   {"sh", "ʃ"}, {"t", "t"},   {"th", "θ"},  {"uh", "ʊ"},
    {"uw", "u"},  {"v", "v"},  {"w", "w"},   {"y", "j"},  {"z", "z"},   {"zh", "ʒ"},
};

// The unstressed forms are tested first, since the table holds the stressed ones: "er" gives "ɚ"
// unstressed and "ɝ" stressed. A name not in the table comes back unchanged, as a view of the
// caller's characters.
std::string_view Ipa(std::string_view phone, bool stressed) {
    if (!stressed && phone == "ah") return "ə";
    if (!stressed && phone == "er") return "ɚ";
    for (const Phone& known : kPhones)
        if (known.cmu == phone) return known.ipa;
    return phone;
}

bool IsVowel(const cst_item* segment) { return std::strcmp(ffeature_string(segment, "ph_vc"), "+") == 0; }

}  // namespace

std::string PhonesOf(const cst_utterance_struct* utterance, bool ipa) {
    std::string written;
    for (const cst_item* word = relation_head(utt_relation(utterance, "Word")); word; word = item_next(word)) {
        const cst_item* structure = item_as(word, "SylStructure");
        // A word without syllables is skipped before any blank is written, so it leaves no gap.
        if (!structure || !item_daughter(structure)) continue;
        std::string phones;
        const bool polysyllabic = item_next(item_daughter(structure)) != nullptr;
        for (const cst_item* syllable = item_daughter(structure); syllable; syllable = item_next(syllable)) {
            // Any stress value but "1" counts as unstressed. Syllables "ax" (0) and "b aw t" (1)
            // become "əˈbaʊt" in IPA and "ax0 b aw1 t" in CMU's names.
            const bool stressed = std::strcmp(ffeature_string(syllable, "stress"), "1") == 0;
            // The IPA marks the stressed syllable of a word of several; CMU's names mark each vowel.
            if (ipa && stressed && polysyllabic) phones += "ˈ";
            for (const cst_item* segment = item_daughter(syllable); segment; segment = item_next(segment)) {
                const std::string_view name = item_feat_string(segment, "name");
                if (ipa) {
                    phones += Ipa(name, stressed);
                } else {
                    // This blank parts the phones within a word, also across syllables; the one
                    // before the next word is added to written below.
                    if (!phones.empty()) phones += ' ';
                    phones += name;
                    if (IsVowel(segment)) phones += stressed ? '1' : '0';
                }
            }
        }
        if (!written.empty()) written += ' ';
        written += phones;
    }
    return written;
}
