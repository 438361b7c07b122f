#include <gtest/gtest.h>

#include <string>

#include "platform/documents/document_text.h"
#include "platform/documents/zip_archive.h"
#include "tests/support/zip_maker.h"

using namespace documents;

namespace {

// What an archive unpacks is counted across its entries and across the times each is asked for: a book that names
// one large part over and over is refused once it would pass 256 MB, as is an entry that is missing.
TEST(ZipArchiveTest, AllThatAnArchiveUnpacksHasOneBudget) {
    const std::string part(100 << 20, ' ');
    const std::string bytes = ZipOf({{"part.xhtml", part}});
    ZipArchive archive(bytes);
    EXPECT_EQ(archive.Entry("part.xhtml").size(), part.size());
    EXPECT_EQ(archive.Entry("part.xhtml").size(), part.size());
    try {
        archive.Entry("part.xhtml");
        ADD_FAILURE() << "a third 100 MB unpacked";
    } catch (const UnreadableDocument& why) {
        EXPECT_STREQ(why.what(), "it unpacks to more than 256 MB");
    }
    try {
        archive.Entry("other.xhtml");
        ADD_FAILURE() << "a missing entry read";
    } catch (const UnreadableDocument& why) {
        EXPECT_STREQ(why.what(), "it lacks other.xhtml");
    }
}

}  // namespace
