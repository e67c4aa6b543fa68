#include "words/wordnet_exceptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"
#include "words/english_morphology.h"

namespace {

namespace fs = std::filesystem;
using Forms = std::vector<std::string>;
using WordNetExceptionListTest = CTempDirTest;

TEST_F(WordNetExceptionListTest, FindsFormsInAnyOrderFirstLineWinning)
{
    // Out of order; "axes" twice; a line of multi-word bases only, before a
    // line of the same form that gives one; a Ctrl-Z ends the text.
    WriteFile("noun.exc", "mice mouse\naxes ax axis\nfeet foot\naxes axe\nbases base_on_balls\n"
                          "bases basis\ngeese\tgoose  gander_x\r\nlice louse\x1A" "oxen ox\n");
    CWordNetExceptionList list;
    ASSERT_TRUE(list.Read(Path("noun.exc")));
    EXPECT_EQ(list.size(), 6u);  // mice, axes, feet, bases, geese, lice
    const struct {
        const char* word;
        Forms bases;
    } cases[] = {
        {"mice", {"mouse"}}, {"axes", {"ax", "axis"}}, {"bases", {"basis"}}, {"geese", {"goose"}},
        {"lice", {"louse"}}, {"oxen", {}},           {"ax", {}},          {"", {}},
        {"zzz", {}},         {"a", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(list.BaseFormsOf(c.word), c.bases) << c.word;
}

TEST_F(WordNetExceptionListTest, AFileThatCannotBeReadGivesAnEmptyList)
{
    CWordNetExceptionList list;
    EXPECT_FALSE(list.Read(Path("absent.exc")));
    EXPECT_FALSE(list.Read(m_dir.string()));  // a folder
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(list.BaseFormsOf("went"), Forms{});
}

TEST_F(WordNetExceptionListTest, MorphologyReadsItsListsAtTheFirstWordNotWhenMade)
{
    // A lookup that needs no base form must not pay for the lists: they are
    // read when a word is first asked about, so a list written after the
    // morphology was made is the one used.
    const CEnglishMorphology morphology(m_dir.string());
    WriteFile("verb.exc", "went go\n");
    EXPECT_EQ(morphology.BaseForms("went", [](const std::string&) { return true; }), Forms{"go"});
    EXPECT_EQ(morphology.ExceptionCount(), 1u);
}

TEST_F(WordNetExceptionListTest, PreloadOnAnotherThreadReadsWhatTheFirstWordWould)
{
    // The GUI reads the data on a worker after its first paint; what that
    // read is what lookups use, even when the files are gone afterwards.
    WriteFile("verb.exc", "went go\n");
    WriteFile("index.verb", "go v 1\nwork v 1\n");
    const CEnglishMorphology morphology(m_dir.string(), CEnglishMorphology::EIndexFilter::wordNetIndex);
    std::thread worker([&morphology] { morphology.Preload(); });
    worker.join();
    fs::remove(m_dir / "verb.exc");
    fs::remove(m_dir / "index.verb");
    const auto all = [](const std::string&) { return true; };
    EXPECT_EQ(morphology.BaseForms("went", all), Forms{"go"});
    EXPECT_EQ(morphology.BaseForms("worked", all), Forms{"work"});
    EXPECT_EQ(morphology.IndexLemmaCount(), 2u);
}

}  // namespace
