#include "doc/text_file_lines.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "base/file_exception.h"
#include "base/file_handle.h"
#include "support/temp_folder.h"

namespace {

using Entries = std::vector<std::string>;
using namespace std::string_literals;

class TextFileLinesTest : public CTempDirTest {
protected:
    // The lines of `content` read with `split`, checked through the row
    // index as well as the links.
    Entries Read(const std::string& content, const CTextSplit& split, int flags = O_RDONLY, off_t from = 0)
    {
        WriteFile("text.txt", content);
        CFileHandle file(::open(Path("text.txt").c_str(), flags | O_CLOEXEC));
        EXPECT_TRUE(file.IsOpen());
        ::lseek(file.Get(), from, SEEK_SET);
        CSortedStringList list;
        ReadTextFileLines(file.Get(), Path("text.txt"), list, {}, split);
        Entries out;
        for (std::string_view s : list)
            out.emplace_back(s);
        for (std::size_t k = 0; k < out.size(); ++k) {
            if (list.GetRow(k) != out[k]) {
                ADD_FAILURE() << "row " << k << " is not the " << k << "th entry";
                break;
            }
        }
        EXPECT_EQ(list.GetRow(out.size()), "");
        EXPECT_TRUE(list.HasRowIndex());  // indexed while read: the first paint walks nothing
        // Rows of the bytes read, no line copied.
        EXPECT_EQ(list.HasTextRows(), !out.empty());
        return out;
    }
};

const CTextSplit kOneRead{1, 1, false};

// Ways of cutting small files into many segments, on threads and not.
const CTextSplit kSplits[] = {
    {1, 2, true}, {1, 8, true}, {1, 8, false}, {3, 3, true}, {7, 5, false}, {64, 4, true}, {900, 8, true},
};

// Every cut lands somewhere in these: CR LF pairs, lone CRs, NULs, a
// Ctrl-Z, double-byte text and lines around the piece length.
const std::string kTrickyParts[] = {
    "one\r\ntwo\r\n",
    "\r\n\r\n",
    "a\rb\r\n\r",
    "\n\n",
    "ab\0cd\r\nx\n"s,
    "\x82\xa0\x82\xa2\r\n",
    std::string(2046, 'p') + "\r\nq\n",
    std::string(2047, 'p') + "\nq\n",
    std::string(2047, 'r') + "\r\n",
    std::string(5000, 'y') + "\r\n",
    "\r",
};

TEST_F(TextFileLinesTest, ASplitReadGivesTheLinesOfOneRead)
{
    std::vector<std::string> files;
    std::string all;
    for (const std::string& part : kTrickyParts)
        all += part;
    files.push_back(all);
    files.push_back(all + "tail without LF");
    files.push_back(std::string(9000, 'z'));  // no LF at all
    // A Ctrl-Z ends the text wherever it stands, the segments after its own
    // included.
    files.push_back(all + "cut\x1a" "after\r\n" + all);
    files.push_back("\x1a" + all);
    std::mt19937 random(20261220);
    for (int i = 0; i < 120; ++i) {
        std::string file;
        const std::size_t length = random() % 6000;
        const bool withCtrlZ = i % 4 == 0;
        while (file.size() < length) {
            const unsigned pick = random() % 200;
            if (pick < 2)
                file += std::string(2040 + random() % 16, 'L');
            else if (pick < 40)
                file += '\n';
            else if (pick < 70)
                file += '\r';
            else if (pick < 76)
                file += '\0';
            else if (pick < 84)
                file += "\x82\xa0";
            else if (pick < 85 && withCtrlZ)
                file += '\x1a';
            else
                file += static_cast<char>('a' + pick % 26);
        }
        files.push_back(file);
    }
    for (std::size_t f = 0; f < files.size(); ++f) {
        const Entries expected = Read(files[f], kOneRead);
        for (const CTextSplit& split : kSplits) {
            SCOPED_TRACE("file " + std::to_string(f) + ", segments of at least " + std::to_string(split.nMinSegment) +
                         ", at most " + std::to_string(split.nMaxSegments) + (split.bThreads ? ", threads" : ""));
            ASSERT_EQ(Read(files[f], split), expected);
        }
    }
    // One literal anchor for the comparisons above.
    EXPECT_EQ(Read("one\r\ntw\x1a" "o\r\nthree\r\n", {1, 4, true}), (Entries{"one", "tw"}));
}

TEST_F(TextFileLinesTest, ReadsFromTheFilesPosition)
{
    for (const CTextSplit& split : {kOneRead, CTextSplit{1, 4, true}})
        EXPECT_EQ(Read("abc\ndef\r\nghi\njkl", split, O_RDONLY, 4), (Entries{"def", "ghi", "jkl"}));
}

TEST_F(TextFileLinesTest, PumpRunsOnTheCallingThreadOnly)
{
    std::string content;
    for (int i = 0; i < 2000; ++i)
        content += "line " + std::to_string(i) + "\r\n";
    WriteFile("text.txt", content);
    for (const bool threads : {false, true}) {
        SCOPED_TRACE(threads ? "threads" : "one thread");
        CFileHandle file(::open(Path("text.txt").c_str(), O_RDONLY | O_CLOEXEC));
        CSortedStringList list;
        std::size_t pumps = 0;
        bool elsewhere = false;
        const std::thread::id caller = std::this_thread::get_id();
        CTextLoadHooks hooks;
        hooks.pump = [&] {
            ++pumps;
            elsewhere = elsewhere || std::this_thread::get_id() != caller;
        };
        ReadTextFileLines(file.Get(), Path("text.txt"), list, hooks, {1000, 8, threads});
        EXPECT_EQ(list.GetCount(), 2000u);
        EXPECT_FALSE(elsewhere);
        // Read on one thread, every piece pumps once; on several, the first
        // segment's pieces at least.
        if (threads)
            EXPECT_GE(pumps, 2000u / 8);
        else
            EXPECT_EQ(pumps, 2000u);
    }
}

TEST_F(TextFileLinesTest, AFileThatCannotBeReadThrowsAndAddsNothing)
{
    for (const CTextSplit& split : {kOneRead, CTextSplit{1, 4, true}}) {
        WriteFile("text.txt", "one\ntwo\nthree\nfour\n");
        CFileHandle file(::open(Path("text.txt").c_str(), O_WRONLY | O_CLOEXEC));
        CSortedStringList list;
        list.AddTail("kept");
        try {
            ReadTextFileLines(file.Get(), Path("text.txt"), list, {}, split);
            ADD_FAILURE() << "no exception";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, CFileException::readError);
            EXPECT_EQ(e.m_strFileName, Path("text.txt"));
        }
        ASSERT_EQ(list.GetCount(), 1u);
        EXPECT_EQ(list.GetHead(), "kept");
    }
}

// Lines of `kLineLength` bytes, LF included, numbered: a split at a share's
// boundary lands just after the LF that follows it.
constexpr std::size_t kLineLength = 100;

std::string NumberedLines(std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        std::string line = "line " + std::to_string(i) + " ";
        line.resize(kLineLength - 1, 'x');
        text += line + "\n";
    }
    return text;
}

Entries TextPrefix(const std::string& text, std::size_t bytes)
{
    Entries lines;
    std::size_t pos = 0;
    while (pos < bytes) {
        const std::size_t lf = text.find('\n', pos);
        const std::size_t end = std::min(lf == std::string::npos ? bytes : lf, bytes);
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

Entries ListEntries(const CSortedStringList& list)
{
    Entries out;
    for (std::string_view s : list)
        out.emplace_back(s);
    return out;
}

// A file that shrank while it loaded: the reads of one segment meet the end
// of the file at `cut`, while those of the segments after it had read on
// before the file shrank (the reads in [cut, hole) give nothing, those
// beyond it the old bytes). The text must end at `cut`, with no line from
// beyond it.
TEST_F(TextFileLinesTest, AFileThatShrinksDuringTheLoadGivesAPrefixOfTheText)
{
    const std::size_t lines = 4000;
    const std::string text = NumberedLines(lines);
    WriteFile("text.txt", text);
    const std::size_t share = text.size() / 4;  // four segments
    struct SCase {
        const char* name;
        std::size_t cut;
        std::size_t hole;  // reads in [cut, hole) find the end of the file
    };
    const SCase cases[] = {
        {"inSecondSegmentMidLine", share + share / 2 + 37, 2 * share},
        {"atALineStartInTheThird", 2 * share + 10 * kLineLength + kLineLength, 3 * share},
        {"inTheFirstSegment", share / 3, share},
        {"inTheLastSegment", 3 * share + 5 * kLineLength + 3, text.size()},
    };
    for (const SCase& c : cases) {
        for (const bool threads : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (threads ? ", threads" : ", one thread"));
            CTextLoadHooks hooks;
            hooks.readAt = [&c](int fd, char* dst, std::size_t size, off_t pos) -> std::size_t {
                const auto at = static_cast<std::size_t>(pos);
                if (at >= c.cut && at < c.hole)
                    return 0;
                if (at < c.cut)
                    size = std::min(size, c.cut - at);  // a read stops at the end
                return ReadAt(fd, dst, size, pos, "text.txt");
            };
            CFileHandle file(::open(Path("text.txt").c_str(), O_RDONLY | O_CLOEXEC));
            CSortedStringList list;
            ReadTextFileLines(file.Get(), Path("text.txt"), list, hooks, {1, 4, threads});
            EXPECT_EQ(ListEntries(list), TextPrefix(text, c.cut));
        }
    }
}

// A real truncation, made by the pump of the first segment while the
// segments are read one after another: the text ends where the file now ends.
TEST_F(TextFileLinesTest, AFileTruncatedDuringTheLoadEndsThere)
{
    const std::string text = NumberedLines(4000);
    const std::size_t cut = text.size() / 4 + 12345;
    WriteFile("text.txt", text);
    CFileHandle file(::open(Path("text.txt").c_str(), O_RDONLY | O_CLOEXEC));
    CSortedStringList list;
    bool truncated = false;
    CTextLoadHooks hooks;
    hooks.pump = [&] {
        if (!truncated) {
            truncated = true;
            ASSERT_EQ(::truncate(Path("text.txt").c_str(), static_cast<off_t>(cut)), 0);
        }
    };
    ReadTextFileLines(file.Get(), Path("text.txt"), list, hooks, {1, 4, false});
    EXPECT_TRUE(truncated);
    EXPECT_EQ(ListEntries(list), TextPrefix(text, cut));
}

// A file that grows while it loads is read to its new end, as one read from
// the start would, though the text was sized when the load began; the line
// cut by the old end, and one longer than a piece across it, come whole.
TEST_F(TextFileLinesTest, AFileThatGrowsDuringTheLoadIsReadToItsEnd)
{
    const std::string before = NumberedLines(3000) + "cut here";
    const std::string added = " and on\r\n" + std::string(5000, 'g') + "\nlast";
    WriteFile("text.txt", before);
    CFileHandle file(::open(Path("text.txt").c_str(), O_RDONLY | O_CLOEXEC));
    CSortedStringList list;
    bool grown = false;
    CTextLoadHooks hooks;
    hooks.pump = [&] {
        if (!grown) {
            grown = true;
            WriteFile("text.txt", before + added);
        }
    };
    ReadTextFileLines(file.Get(), Path("text.txt"), list, hooks, kOneRead);
    ASSERT_TRUE(grown);
    Entries expected = TextPrefix(before, before.size() - 8);
    expected.insert(expected.end(), {"cut here and on", std::string(2047, 'g'), std::string(2047, 'g'),
                                     std::string(906, 'g'), "last"});
    EXPECT_EQ(ListEntries(list), expected);
}

// A stop asked during the load ends the text where the reading got to: a
// prefix of the text, whatever the other segments had read.
TEST_F(TextFileLinesTest, AStopEndsTheTextWithAPrefix)
{
    const std::string text = NumberedLines(4000);
    WriteFile("text.txt", text);
    for (const CTextSplit& split : {kOneRead, CTextSplit{1, 4, false}, CTextSplit{1, 4, true}}) {
        SCOPED_TRACE(std::to_string(split.nMaxSegments) + (split.bThreads ? " threads" : ""));
        // Each stop comes while the first segment is read on this thread.
        for (const std::size_t stopAfter : {std::size_t{0}, std::size_t{1}, std::size_t{500}}) {
            SCOPED_TRACE("stop after " + std::to_string(stopAfter) + " pumps");
            CFileHandle file(::open(Path("text.txt").c_str(), O_RDONLY | O_CLOEXEC));
            CSortedStringList list;
            std::stop_source stop;
            std::size_t pumps = 0;
            CTextLoadHooks hooks;
            hooks.stop = stop.get_token();
            hooks.pump = [&] {
                if (++pumps > stopAfter)
                    stop.request_stop();
            };
            if (stopAfter == 0)
                stop.request_stop();
            ReadTextFileLines(file.Get(), Path("text.txt"), list, hooks, split);
            const Entries got = ListEntries(list);
            // What the reader had in its block when the stop came, no more.
            EXPECT_LT(got.size(), 1000u);
            if (stopAfter == 0)
                EXPECT_TRUE(got.empty());
            else
                EXPECT_GT(got.size(), stopAfter);
            // A prefix of the text's bytes: the last line may end where the
            // last block read before the stop did.
            std::string joined;
            for (const std::string& line : got)
                joined += line + "\n";
            if (!joined.empty())
                joined.pop_back();
            EXPECT_TRUE(text.starts_with(joined)) << got.size() << " lines";
        }
    }
}

}  // namespace
