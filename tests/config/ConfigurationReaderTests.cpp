/*
 * Loads fixture files through Configuration::Load and checks what ends up in the store. The checks
 * cover include order, each value type, blocks, table files, and error messages that give file and
 * line. Each fixture test clears the static store before and after it runs. Each test creates a
 * LogCounts before its load, then compares NewWarnings or NewErrors against the counts it expects.
 * Messages gathered in m_log are taken and matched line by line, and the whole log is printed when
 * a check fails.
 */
#include "core/Configuration.h"
#include "core/RenderPassInit.h"
#include "tests/config/ErrorLog.h"

#include <gtest/gtest.h>

using namespace DirectX;

namespace
{
class ConfigReader : public ::testing::Test
{
protected:
    // The store is static and shared by every test in the process, so entries left by one test
    // would change the results of the next.
    void SetUp() override { Configuration::Clear(); }
    void TearDown() override { Configuration::Clear(); }

    // Take hands back the lines collected so far and empties the log, so each call sees only newer
    // lines.
    ErrorLog m_log;
};
}   // namespace

TEST_F(ConfigReader, IncludesAreReadBreadthFirstAndEachFileOnce)
{
    const LogCounts counts;
    EXPECT_TRUE(Configuration::Load(ConfigFixtureFolder("includes"), L"includes.cfg"));
    EXPECT_EQ(counts.NewWarnings(), 0) << Joined(m_log.Take());
    // Read order includes, a, b, c, shared, d: d is read last, and c after b.
    EXPECT_EQ(Configuration::GetString("Order.Last", ""), "d");
    // Both keys are written by more than one fixture file, so the value that remains shows which
    // file was read later.
    EXPECT_EQ(Configuration::GetString("Order.BC", ""), "c");
    EXPECT_EQ(Configuration::GetInt("Shared.Value", 0), 1);
}

TEST_F(ConfigReader, EveryPlainTypeAndSection)
{
    const LogCounts counts;
    ASSERT_TRUE(Configuration::Load(ConfigFixtureFolder("reader"), L"types.cfg"));
    EXPECT_EQ(counts.NewWarnings(), 0) << Joined(m_log.Take());

    // A key read before any section line is stored under "." plus its name, so it does not clash
    // with Window.Width.
    EXPECT_EQ(Configuration::GetInt(".Width", 0), 640);
    EXPECT_EQ(Configuration::GetInt("Window.Width", 0), 1280);
    EXPECT_EQ(Configuration::GetInt("Window.Height", 0), 720);

    EXPECT_TRUE(Configuration::GetBool("Switches.Enable", false));
    EXPECT_FALSE(Configuration::GetBool("Switches.Disable", true));
    // Only lower-case "true" and "false" are stored.
    EXPECT_TRUE(Configuration::GetBool("Switches.Capital", true));
    // The default comes back whether it is true or false, which shows no bool entry exists for the
    // capitalised word.
    EXPECT_FALSE(Configuration::GetBool("Switches.Capital", false));
    EXPECT_FALSE(Configuration::GetBool("Switches.Number", false));

    EXPECT_EQ(Configuration::GetFloat("Numbers.Speed", 0), 2.5f);
    EXPECT_EQ(Configuration::GetFloat("Numbers.Exponent", 0), -150.0f);
    EXPECT_EQ(Configuration::GetFloat("Numbers.Suffixed", 0), 2.5f);
    const XMFLOAT2 size = Configuration::GetFloat2("Numbers.Size", XMFLOAT2(0, 0));
    EXPECT_EQ(size.x, 1.0f);
    EXPECT_EQ(size.y, 0.5f);
    const XMFLOAT3 position = Configuration::GetFloat3("Numbers.Position", XMFLOAT3(0, 0, 0));
    EXPECT_EQ(position.x, 1.0f);
    EXPECT_EQ(position.y, -2.0f);
    EXPECT_EQ(position.z, 3.25f);
    const XMFLOAT4 color = Configuration::GetFloat4("Numbers.Color", XMFLOAT4(0, 0, 0, 0));
    EXPECT_EQ(color.x, 0.1f);
    EXPECT_EQ(color.w, 1.0f);
    // "int" lines are decimal: 0x10 reads 0 and 7.9 reads 7.
    EXPECT_EQ(Configuration::GetInt("Numbers.Mask", -1), 0);
    EXPECT_EQ(Configuration::GetInt("Numbers.Fraction", -1), 7);
    EXPECT_EQ(Configuration::GetInt("Numbers.Negative", 0), -42);
    // A short line takes its missing numbers from the next line.
    const XMFLOAT4 spread = Configuration::GetFloat4("Numbers.Spread", XMFLOAT4(0, 0, 0, 0));
    EXPECT_EQ(spread.z, 3.0f);
    EXPECT_EQ(spread.w, 4.0f);

    // Quotes let a value keep its blanks and a "#" sign. A missing closing quote still yields the
    // text, and inner quotes are removed.
    EXPECT_EQ(Configuration::GetString("Texts.Player", ""), "Player");
    EXPECT_EQ(Configuration::GetString("Texts.Title", ""), "A long title");
    EXPECT_EQ(Configuration::GetString("Texts.Note", ""), "Hi # note");
    EXPECT_EQ(Configuration::GetString("Texts.Trailing", ""), "word");
    EXPECT_EQ(Configuration::GetString("Texts.Open", ""), "no closing quote");
    EXPECT_EQ(Configuration::GetString("Texts.Inner", ""), "sayhithere");
    EXPECT_EQ(Configuration::GetWString("Texts.Wide", L""), L"Zorvat Arena");
    EXPECT_EQ(Configuration::GetString("Texts.Wrapped", ""), "WrappedValue");

    EXPECT_EQ(Configuration::GetInt("Override.Repeated", 0), 2);
    // A section line with an empty name gives the same "." prefix as having no section at all.
    EXPECT_EQ(Configuration::GetInt(".EmptySection", 0), 5);
    EXPECT_EQ(Configuration::GetWString("Gameobjects.Render.vsPath", L""), L"vsDefault");
    // One key in two tables: two independent entries; unknown and mis-cased type words are skipped.
    EXPECT_EQ(Configuration::GetInt("Separate.Value", 0), 4);
    // The int, float and bool tables are separate, so one key can hold an int and a float at once.
    // The bool default coming back shows no bool was stored.
    EXPECT_EQ(Configuration::GetFloat("Separate.Value", 0), 4.5f);
    EXPECT_TRUE(Configuration::GetBool("Separate.Value", true));
}

TEST_F(ConfigReader, EnumerationsReadHexOnlyWithLowerCasePrefix)
{
    ASSERT_TRUE(Configuration::Load(ConfigFixtureFolder("reader"), L"types.cfg"));
    // None of the keys returns the -100 default, so every entry exists. The values show hex needs
    // a lower-case "0x", trailing words are ignored, and a minus sign is accepted.
    const std::pair<const char*, int> cases[] = {
        {"Keys.HexLower", 31},   {"Keys.Decimal", 31},  {"Keys.HexUpper", 0},
        {"Keys.HexDigits", 255}, {"Keys.WithTail", 12}, {"Keys.Negative", -3},
    };
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(Configuration::GetEnum<int>(key, -100), expected) << key;
}

// The carriage return before each line end must be dropped, or it would end up in strings, numbers
// and block body lines.
TEST_F(ConfigReader, WindowsLineEndsAreLineEnds)
{
    const LogCounts counts;
    ASSERT_TRUE(Configuration::Load(ConfigFixtureFolder("reader"), L"crlf.cfg"));
    EXPECT_EQ(counts.NewWarnings(), 0) << Joined(m_log.Take());
    EXPECT_EQ(Configuration::GetInt("Crlf.Value", 0), 3);
    EXPECT_EQ(Configuration::GetString("Crlf.Text", ""), "two words");
    EXPECT_EQ(Configuration::GetInt("Crlf.After", 0), 4);
    const ShaderMacroSet set = Configuration::GetComplexType<ShaderMacroSet>("Crlf.Set", ShaderMacroSet());
    // The body line compares equal to "line one" exactly, so no trailing carriage return was kept.
    EXPECT_EQ(set.Lines, std::vector<std::string>({"line one"}));
}

TEST_F(ConfigReader, BlockRecordsKeepBodyLinesWhole)
{
    const LogCounts counts;
    ASSERT_TRUE(Configuration::Load(ConfigFixtureFolder("reader"), L"blocks.cfg"));
    EXPECT_EQ(counts.NewWarnings(), 0) << Joined(m_log.Take());

    // The header's remainder is the first line; indented lines (comments too) are kept whole;
    // a line holding a blank before ::end does not end the block.
    const ShaderMacroSet lines = Configuration::GetComplexType<ShaderMacroSet>("Reader.Lines", ShaderMacroSet());
    const std::vector<std::string> expected = {" extra words on header",      "line one",
                                               "   indented line kept",       "\ttab line kept",
                                               "    # indented comment kept", " ::end"};
    EXPECT_EQ(lines.Lines, expected);
    // A block before any section line has the key "." + name; type words ignore case.
    EXPECT_TRUE(Configuration::HasComplexType(".BeforeSection"));
    // The lower-case type word in the header still produced a ShaderMacroSet record.
    EXPECT_EQ(Configuration::GetComplexType<ShaderMacroSet>("Reader.Upper", ShaderMacroSet()).Lines,
              std::vector<std::string>({"a b c d"}));
    // Blocks of unknown types are dropped; reading goes on after them.
    EXPECT_FALSE(Configuration::HasComplexType("Reader.Dropped"));
    EXPECT_EQ(Configuration::GetInt("Reader.After", 0), 7);
}

TEST_F(ConfigReader, TablesFromTableFiles)
{
    // The table path is set before Load, because the errors below show that table file names are
    // resolved against it.
    Configuration::SetWString("Pathes.Table", ConfigFixtureFolder("tables"));
    const LogCounts counts;
    EXPECT_TRUE(Configuration::Load(ConfigFixtureFolder("tables"), L"tables.cfg"));
    // The log is taken right after the load so that only load messages are counted, not messages
    // from the lookups below.
    const std::vector<std::string> lines = m_log.Take();

    const std::vector<XMFLOAT4>* floats = Configuration::GetFloat4Table("Tables.Floats");
    ASSERT_NE(floats, nullptr);
    ASSERT_EQ(floats->size(), 2u);
    EXPECT_EQ((*floats)[0].x, 1.0f);
    EXPECT_EQ((*floats)[0].w, 4.0f);
    EXPECT_EQ((*floats)[1].x, 5.5f);
    EXPECT_EQ((*floats)[1].w, 8.0f);

    // The second argument is the fallback returned on a miss. Passing nullptr makes a miss visible
    // to the check on the next line.
    const std::vector<XMINT4>* ints = Configuration::GetInt4Table("Tables.Ints", nullptr);
    ASSERT_NE(ints, nullptr);
    ASSERT_EQ(ints->size(), 3u);
    EXPECT_EQ((*ints)[1].x, -5);
    EXPECT_EQ((*ints)[1].w, 8);
    // A row's last three numbers are the next numbers in the file, across line ends.
    EXPECT_EQ((*ints)[2].x, 10);
    EXPECT_EQ((*ints)[2].z, 30);
    EXPECT_EQ((*ints)[2].w, 40);

    // An unreadable number keeps its row (the rest 0), ends the table and says where.
    const std::vector<XMFLOAT4>* broken = Configuration::GetFloat4Table("Tables.Broken");
    ASSERT_NE(broken, nullptr);
    ASSERT_EQ(broken->size(), 2u);
    EXPECT_EQ((*broken)[1].x, 5.0f);
    EXPECT_EQ((*broken)[1].y, 6.0f);
    EXPECT_EQ((*broken)[1].z, 0.0f);
    const std::string tables = TestDataPath("config/tables/");
    // The message gives the table file's full path and the line with the bad number.
    EXPECT_EQ(CountLines(lines, "Could not read a number in table file; the rest of the table is not read. (" + tables +
                                    "broken.txt, line 2)"),
              1)
        << Joined(lines);

    // A missing table file is an error, and its entry is stored empty.
    const std::vector<XMINT4>* missing = Configuration::GetInt4Table("Tables.Missing", nullptr);
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->empty());
    EXPECT_EQ(CountLines(lines, "Could not open table file. (" + tables + "nothere.txt)"), 1) << Joined(lines);
    // Two errors: the unreadable number in broken.txt and the missing nothere.txt. The load still
    // returns true.
    EXPECT_EQ(counts.NewErrors(), 2);
    // Reading the configuration file goes on after both table problems.
    EXPECT_EQ(Configuration::GetInt("Tables.After", 0), 1);
}

// A missing include makes Load return false and stops reading. Entries read so far stay, later
// files are not read, and no block is turned into a record.
TEST_F(ConfigReader, MissingIncludeStopsReadingAndParsesNoBlock)
{
    const LogCounts counts;
    const std::wstring folder = ConfigFixtureFolder("missinginclude");
    EXPECT_FALSE(Configuration::Load(folder, L"includes.cfg"));
    EXPECT_EQ(counts.NewErrors(), 1);
    const std::vector<std::string> lines = m_log.Take();
    // The folder from ConfigFixtureFolder ends with a separator, so the file name is joined to it
    // directly.
    EXPECT_EQ(CountLines(lines, "Could not open configuration file. (" + WStringToString(folder) + "absent.cfg)"), 1)
        << Joined(lines);
    EXPECT_EQ(Configuration::GetInt("First.Value", 0), 1);
    EXPECT_EQ(Configuration::GetInt("Third.Value", 0), 0);
    EXPECT_FALSE(Configuration::HasComplexType("First.NeverParsed"));
}

TEST_F(ConfigReader, MissingRootStoresNothing)
{
    const LogCounts counts;
    EXPECT_FALSE(Configuration::Load(ConfigFixtureFolder("missinginclude"), L"nothere.cfg"));
    EXPECT_EQ(counts.NewErrors(), 1);
    // With no root file nothing is read, so the key comes back as its default.
    EXPECT_EQ(Configuration::GetInt("First.Value", 0), 0);
}

TEST_F(ConfigReader, BlockWithoutEndStopsAtEndOfFileWithError)
{
    const LogCounts counts;
    // An unfinished block is reported as an error, but Load still returns true.
    EXPECT_TRUE(Configuration::Load(ConfigFixtureFolder("malformed"), L"noend.cfg"));
    EXPECT_EQ(counts.NewErrors(), 1);
    const std::vector<std::string> lines = m_log.Take();
    EXPECT_EQ(CountLines(lines, "Block :ShaderMacroSet Unfinished has no ::end line before the end of configuration "
                                "file; it is dropped. (" +
                                    TestDataPath("config/malformed/") + "noend.cfg, line 6)"),
              1)
        << Joined(lines);
    EXPECT_EQ(Configuration::GetInt("Blocks.Before", 0), 1);
    EXPECT_TRUE(Configuration::HasComplexType("Blocks.Complete"));
    EXPECT_FALSE(Configuration::HasComplexType("Blocks.Unfinished"));
    // The unfinished block took the rest of the file.
    EXPECT_EQ(Configuration::GetInt("Blocks.After", 0), 0);
}

TEST_F(ConfigReader, UnreadableNumbersAreErrorsWithFileAndLine)
{
    const LogCounts counts;
    EXPECT_TRUE(Configuration::Load(ConfigFixtureFolder("malformed"), L"badnumbers.cfg"));
    const std::vector<std::string> lines = m_log.Take();
    // Each pair below is a key and the line where its number cannot be read. One error message is
    // expected for each pair.
    const std::string file = TestDataPath("config/malformed/") + "badnumbers.cfg";
    const std::pair<const char*, int> failures[] = {
        {"Numbers.Bad", 2}, {"Numbers.Short", 4},   {"Numbers.Overflow", 6},
        {"Numbers.Big", 7}, {"Numbers.BadEnum", 8}, {"Numbers.BadHex", 9},
    };
    for (const auto& [key, line] : failures)
    {
        EXPECT_EQ(CountLines(lines, std::string("Could not read a number for key ") + key +
                                        " in configuration file. (" + file + ", line " + std::to_string(line) + ")"),
                  1)
            << key << "\n"
            << Joined(lines);
    }
    EXPECT_EQ(counts.NewErrors(), 6);
    // The entries exist with 0 for what could not be read, and the rest of the file is read.
    EXPECT_EQ(Configuration::GetInt("Numbers.Bad", -1), 0);
    EXPECT_EQ(Configuration::GetInt("Numbers.Good", 0), 5);
    // The line is short by one number. The missing number becomes 0 here, and the next line is
    // still read as its own entry.
    const XMFLOAT2 shortLine = Configuration::GetFloat2("Numbers.Short", XMFLOAT2(-1, -1));
    EXPECT_EQ(shortLine.x, 1.0f);
    EXPECT_EQ(shortLine.y, 0.0f);
    EXPECT_EQ(Configuration::GetInt("Numbers.Next", 0), 3);
    EXPECT_EQ(Configuration::GetFloat("Numbers.Overflow", -1), 0.0f);
    EXPECT_EQ(Configuration::GetInt("Numbers.Big", -1), 0);
    EXPECT_EQ(Configuration::GetEnum<int>("Numbers.BadEnum", -1), 0);
    EXPECT_EQ(Configuration::GetEnum<int>("Numbers.BadHex", -1), 0);
    EXPECT_EQ(Configuration::GetInt("Numbers.Last", 0), 9);
}

TEST_F(ConfigReader, FileEndingInsideAnEntryIsAnError)
{
    const std::string folder = TestDataPath("config/malformed/");
    struct Case
    {
        const wchar_t* file;
        std::string message;
    };
    const Case cases[] = {
        {L"truncatednumber.cfg", "Could not read a number for key Cut.Position in configuration file. (" + folder +
                                     "truncatednumber.cfg, line 3)"},
        {L"truncatedtext.cfg",
         "Configuration file ends inside an entry of type string. (" + folder + "truncatedtext.cfg, line 3)"},
    };
    for (const Case& c : cases)
    {
        // Clearing at the start of each pass keeps the first file's entries out of the checks for
        // the second.
        Configuration::Clear();
        const LogCounts counts;
        EXPECT_TRUE(Configuration::Load(ConfigFixtureFolder("malformed"), c.file));
        const std::vector<std::string> lines = m_log.Take();
        EXPECT_EQ(counts.NewErrors(), 1);
        EXPECT_EQ(CountLines(lines, c.message), 1) << Joined(lines);
        // An entry before the cut survives in both files.
        EXPECT_EQ(Configuration::GetInt("Cut.Kept", 0), 1);
    }
    // Only truncatedtext.cfg's entries remain here. Its cut-off string was not stored, so both
    // lookups return their defaults.
    const XMFLOAT3 position = Configuration::GetFloat3("Cut.Position", XMFLOAT3(-1, -1, -1));
    EXPECT_EQ(position.x, -1.0f) << "cleared before the second file";
    EXPECT_EQ(Configuration::GetString("Cut.Name", "none"), "none");
}

TEST(ConfigReaderHelpers, SplitString)
{
    // A doubled separator gives an empty word and a leading separator gives an empty first word. A
    // trailing separator adds nothing, so " " splits into {""}. Tabs are not separators.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"", {}},          {"a b", {"a", "b"}}, {"a  b", {"a", "", "b"}},
        {" a", {"", "a"}}, {"a ", {"a"}},       {"a\tb c", {"a\tb", "c"}},
        {" ", {""}},
    };
    for (const auto& [text, words] : cases)
        EXPECT_EQ(Configuration::SplitString(text, ' '), words) << "'" << text << "'";
    EXPECT_EQ(Configuration::SplitString("a|b||c|", '|'), std::vector<std::string>({"a", "b", "", "c"}));
}

TEST(ConfigReaderHelpers, ParseBoolAndStripQuotes)
{
    // Only "false" and "0" parse as false, so "False", "no" and "" are all true.
    EXPECT_FALSE(Configuration::ParseBool("false"));
    EXPECT_FALSE(Configuration::ParseBool("0"));
    EXPECT_TRUE(Configuration::ParseBool("False"));
    EXPECT_TRUE(Configuration::ParseBool(""));
    EXPECT_TRUE(Configuration::ParseBool("no"));
    // Every double quote is removed, not only the outer pair, so the inner pair vanishes too.
    std::string text = "\"a \"quoted\" text\"";
    Configuration::StripQuotes(text);
    EXPECT_EQ(text, "a quoted text");
}

TEST_F(ConfigReader, StrayEndLineIsAnErrorAndSwallowsNothing)
{
    const LogCounts counts;
    EXPECT_TRUE(Configuration::Load(ConfigFixtureFolder("malformed"), L"strayend.cfg"));
    const std::vector<std::string> lines = m_log.Take();
    EXPECT_EQ(counts.NewErrors(), 1);
    EXPECT_EQ(CountLines(lines, "Stray ::end line outside a block in configuration file; it is ignored. (" +
                                    TestDataPath("config/malformed/") + "strayend.cfg, line 5)"),
              1)
        << Joined(lines);
    EXPECT_EQ(Configuration::GetComplexType<ShaderFile>("Stray.First", ShaderFile()).Filename, L"vsFirst");
    EXPECT_EQ(Configuration::GetComplexType<ShaderFile>("Stray.Second", ShaderFile()).Filename, L"vsSecond");
    EXPECT_EQ(Configuration::GetInt("Stray.After", 0), 3);
}
