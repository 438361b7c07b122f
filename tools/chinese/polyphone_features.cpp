// The features the polyphone model sees, for its training (train_polyphones.py):
//
//   polyphone_features TABLE < "sentence<TAB>index" lines > "feature<TAB>feature..." lines
//
// one line out for each line in, for the character at the index (in code points) of the sentence, as
// platform/chinese/polyphone_choice.h sees it with the dictionary of TABLE.

#include <cstdio>
#include <iostream>
#include <string>

#include "platform/automation/utf.h"
#include "platform/chinese/polyphone_choice.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s TABLE < SENTENCES\n", argv[0]);
        return 2;
    }
    const chinese::ReadingTable table(argv[1]);
    if (!table.Usable()) {
        std::fprintf(stderr, "%s: %s\n", argv[0], table.Problem().c_str());
        return 1;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::size_t tab = line.rfind('\t');
        const std::u16string sentence = automation::Utf8ToUtf16(line.substr(0, tab));
        const auto at = static_cast<std::int32_t>(std::stol(line.substr(tab + 1)));
        const chinese::CutText cut = chinese::CutIntoWords(table, sentence);
        std::size_t word = 0;
        while (cut.wordStarts[word + 1] <= at) ++word;
        std::string out;
        for (const std::string& feature : chinese::PolyphoneFeatures(table, cut, word, at))
            out += (out.empty() ? "" : "\t") + feature;
        std::cout << out << '\n';
    }
    return 0;
}
