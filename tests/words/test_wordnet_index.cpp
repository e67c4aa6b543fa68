/*
 * Checks lemma lookup in WordNet index files that each test writes to a temporary folder. A lemma
 * is the text before the first space of a line, and head lines, which begin with a space, list
 * none. ExpectListsExactly compares an opened index with a set of lemmas, for files both in and
 * out of order; further tests cover unreadable paths and the text that follows a lemma.
 */
#include "words/wordnet_index.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "support/temp_folder.h"

namespace {

using WordNetIndexFileTest = CTempDirTest;

const std::string kHead = "  1 This software and database is being provided to you\n  2 under a licence.\n";

// Every lemma and the words around each (a prefix, one letter more, one
// letter less) are asked for; the answer is the set's.
void ExpectListsExactly(const CWordNetIndex& index, const std::set<std::string>& lemmas)
{
    // Fixed probes: the empty word and a single space must not match an empty line or a head line,
    // and the others fall before or after the lemmas in byte order.
    std::set<std::string> asked = {"", " ", "0", "zzzz", "\x7f", "\xff"};
    for (const std::string& lemma : lemmas) {
        asked.insert(lemma);
        asked.insert(lemma + "a");
        asked.insert(lemma + "_");
        asked.insert(lemma.substr(0, lemma.size() - 1));
        std::string next = lemma;
        // Raises the last byte, so "be" asks for "bf". The result may itself be a lemma, as "a"
        // gives "b", which is why the expected answer is looked up in the set. Lemmas must not be
        // empty, since back() needs a character.
        ++next.back();
        asked.insert(next);
    }
    for (const std::string& word : asked)
        EXPECT_EQ(index.Lists(word), lemmas.count(word) > 0) << "'" << word << "'";
    EXPECT_EQ(index.size(), lemmas.size());
}

TEST_F(WordNetIndexFileTest, FindsExactlyTheLemmasOfASortedFile)
{
    // Lines of very different lengths, so the search lands inside long ones.
    const std::set<std::string> lemmas = {"a", "ab", "abandon", "b", "be", "cut", "cute", "grant", "n", "ne",
                                          "seem", "t", "te", "zebra", "zebra_crossing"};
    std::string text = kHead;
    int k = 0;
    // The set iterates in byte order, which makes the file sorted. The filler is 37 sevens longer
    // on each line, modulo 300: none for "a", 37 for "ab", 296 for "n", then 33 for "ne".
    for (const std::string& lemma : lemmas)
        text += lemma + " n " + std::string(static_cast<std::size_t>(k++ * 37 % 300), '7') + " 0\n";
    // The second pass drops the last newline, so the line of "zebra_crossing" ends with the file.
    for (const bool finalLineEnd : {true, false}) {
        WriteFile("index.noun", finalLineEnd ? text : text.substr(0, text.size() - 1));
        CWordNetIndex index;
        ASSERT_TRUE(index.Open(Path("index.noun")));
        ExpectListsExactly(index, lemmas);
    }
}

TEST_F(WordNetIndexFileTest, AFileOutOfOrderIsSortedFirst)
{
    const struct {
        const char* name;
        std::string text;
        std::set<std::string> lemmas;
    } cases[] = {
        {"lemmas out of order", kHead + "seem v 4\ncut v 41\ngrant v 7\n", {"seem", "cut", "grant"}},
        {"a head line among the lemmas", "cut v 1\n  licence\nabandon v 2\n", {"cut", "abandon"}},
        {"an empty line among them", "abandon v 1\n\ncut v 2\nbe v 3", {"abandon", "cut", "be"}},
        {"no lemma at all", kHead, {}},
        {"an empty file", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("index.verb", c.text);
        CWordNetIndex index;
        // Open succeeds even where no lemma is found; only an unreadable path makes it fail.
        ASSERT_TRUE(index.Open(Path("index.verb")));
        ExpectListsExactly(index, c.lemmas);
    }
}

TEST_F(WordNetIndexFileTest, AFileThatCannotBeReadListsNothing)
{
    CWordNetIndex index;
    EXPECT_FALSE(index.Open(Path("absent")));
    EXPECT_FALSE(index.Open(m_dir.string()));
    EXPECT_FALSE(index.Lists("cut"));
    EXPECT_EQ(index.size(), 0u);
}

TEST_F(WordNetIndexFileTest, GivesTheRestOfALemmasLineInOrderOrNot)
{
    // The pertainym check reads a lemma's pointers from the rest of its line.
    for (const std::string text : {kHead + "dynamic a 2 1 \\ 2 0\nlegibly r 1 1 \\ 1 0\nzebra n 1\n",
                                   std::string("zebra n 1\nlegibly r 1 1 \\ 1 0\ndynamic a 2 1 \\ 2 0")}) {
        WriteFile("index.adv", text);
        CWordNetIndex index;
        ASSERT_TRUE(index.Open(Path("index.adv")));
        // The rest starts at the space after the lemma and leaves out the line end.
        EXPECT_EQ(index.LineOf("legibly"), std::optional<std::string_view>(" r 1 1 \\ 1 0"));
        EXPECT_EQ(index.LineOf("dynamic"), std::optional<std::string_view>(" a 2 1 \\ 2 0"));
        EXPECT_EQ(index.LineOf("zebra"), std::optional<std::string_view>(" n 1"));
        EXPECT_EQ(index.LineOf("legibl"), std::nullopt);
        EXPECT_EQ(index.LineOf("legiblyy"), std::nullopt);
    }
}

}  // namespace
