/*
 * Checks how a long text is cut into pieces for speaking. ChunkEnd takes a text and a start and
 * returns where the piece ends, which is the start of the next one. The first test checks where
 * single cuts fall, the second follows the cuts through a whole text.
 */
#include <gtest/gtest.h>

#include "platform/speech/text_chunks.h"

using namespace speech;

namespace {

TEST(TextChunksTest, PiecesEndAtTheStrongestBoundaryWithinReach) {
    const std::u16string words = u"word ";
    std::u16string sentences;
    while (sentences.size() < 300) sentences += u"A short sentence, with a clause. ";
    std::u16string clauses;
    while (clauses.size() < 300) clauses += u"and a clause, ";
    std::u16string blanks;
    while (blanks.size() < 300) blanks += words;
    const std::u16string han(300, u'字');
    // The pair fills units kMaxChunkLength - 1 and kMaxChunkLength, so a cut at the limit would
    // separate its halves; the piece must end one unit earlier.
    std::u16string pairAtLimit(kMaxChunkLength - 1, u'x');
    pairAtLimit += u"\U0001F600 tail";
    pairAtLimit += std::u16string(200, u'y');

    struct Row {
        const char* what;
        std::u16string text;
        std::size_t end;
    } table[] = {
        {"a short text is one piece", u"Hello world.", 12},
        {"after the last sentence end", sentences, sentences.rfind(u". ", kMaxChunkLength - 1) + 1},
        {"after the last clause end", clauses, clauses.rfind(u", ", kMaxChunkLength - 1) + 1},
        {"after the last blank", blanks, blanks.rfind(u' ', kMaxChunkLength - 1) + 1},
        {"Chinese without punctuation: at the limit", han, kMaxChunkLength},
        {"a surrogate pair is not split", pairAtLimit, kMaxChunkLength - 1},
    };
    for (const Row& row : table) {
        EXPECT_EQ(ChunkEnd(row.text, 0), row.end) << row.what;
        EXPECT_LE(ChunkEnd(row.text, 0), kMaxChunkLength) << row.what;
    }
    // Ten sentences of 33 units make 330, so 40 remain from 290, which fit in one piece.
    EXPECT_EQ(ChunkEnd(sentences, 290), sentences.size()) << "the rest of the text";
}

TEST(TextChunksTest, EveryPieceFollowsTheOneBeforeUntilTheTextEnds) {
    std::u16string text;
    for (int i = 0; i < 500; ++i) text += (i % 7 == 0) ? u"Stop. " : u"go on ";
    std::size_t start = 0, pieces = 0;
    while (start < text.size()) {
        const std::size_t end = ChunkEnd(text, start);
        // Must stop the test: an end equal to start would loop for ever.
        ASSERT_GT(end, start);
        start = end;
        ++pieces;
    }
    EXPECT_EQ(start, text.size());
    EXPECT_GE(pieces, text.size() / kMaxChunkLength);
}

}  // namespace
