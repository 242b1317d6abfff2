#include "core/Configuration.h"
#include "core/ConfigurationLoader.h"
#include "tests/config/ErrorLog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

// Feeds deterministic mutations of the shipped configuration files through the reader, all in
// this one process: byte flips, truncations, duplicated and deleted lines. The files are served
// from memory (disk reading has tests of its own), which keeps thousands of loads fast. The reader must never
// crash or hang; a failed load must say why, and so must every mutation whose damage the reader
// can see (a block cut before its end, an entry cut before its values, a lost or doubled end line).

namespace
{
struct Line
{
    size_t start;
    size_t end;   // one past the last character, before the line end
    std::string text;
};

std::vector<Line> SplitLines(const std::string& text)
{
    std::vector<Line> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos)
            end = text.size();
        size_t contentEnd = end;
        if (contentEnd > start && text[contentEnd - 1] == '\r')
            --contentEnd;
        lines.push_back({start, contentEnd, text.substr(start, contentEnd - start)});
        start = next;
    }
    return lines;
}

// Start offsets (within the line) of the blank-separated words of a line.
std::vector<std::pair<size_t, std::string>> Words(const std::string& line)
{
    std::vector<std::pair<size_t, std::string>> words;
    size_t i = 0;
    while (i < line.size())
    {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            words.push_back({start, line.substr(start, i - start)});
    }
    return words;
}

int ValueCount(const std::string& type)
{
    static const std::map<std::string, int> counts = {
        {"bool", 1},   {"int", 1},     {"float", 1},  {"float2", 2}, {"float3", 3}, {"float4", 4},
        {"string", 1}, {"wstring", 1}, {"tablef", 1}, {"tablei", 1}, {"enum", 1},   {"config", 0},
    };
    auto found = counts.find(type);
    return found == counts.end() ? -1 : found->second;
}

// Offsets p for which cutting the file to its first p bytes leaves damage the reader reports:
// inside a block (after its colon, before its end line is complete) or inside a typed entry
// before its last needed word has begun (for "config", before its file name is complete).
std::vector<bool> ReportedCuts(const std::string& text)
{
    std::vector<bool> reported(text.size() + 1, false);
    const std::vector<Line> lines = SplitLines(text);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const std::vector<std::pair<size_t, std::string>> words = Words(lines[i].text);
        if (words.empty() || words[0].first != 0)
            continue;
        const std::string& first = words[0].second;
        if (first[0] == ':' && first != "::end")
        {
            size_t j = i + 1;
            while (j < lines.size() && lines[j].text != "::end")
                ++j;
            const size_t blockEnd = j < lines.size() ? lines[j].end : text.size();
            for (size_t p = lines[i].start + 1; p < blockEnd && p < reported.size(); ++p)
                reported[p] = true;
            i = j;
            continue;
        }
        const int values = ValueCount(first);
        if (values < 0)
            continue;
        const size_t from = lines[i].start + first.size();
        size_t to = 0;
        if (first == "config")
            to = words.size() > 1 ? lines[i].start + words[1].first + words[1].second.size() : lines[i].end;
        else
        {
            const size_t lastNeeded = 1 + size_t(values);
            to = lastNeeded < words.size() ? lines[i].start + words[lastNeeded].first + 1 : lines[i].end;
        }
        for (size_t p = from; p < to && p < reported.size(); ++p)
            reported[p] = true;
    }
    return reported;
}

class Mutator
{
public:
    explicit Mutator(uint32_t seed) : m_state(seed) {}
    uint32_t Next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }

private:
    uint32_t m_state;
};

}   // namespace

TEST(ConfigRobustness, MutatedShippedFilesNeverCrashAndRejectionsSayWhy)
{
    ErrorLog log;
    const std::string shipped = std::string(ENGINE_SOURCE_DIR) + "/Config";
    std::map<std::wstring, std::string> files;   // by the path the loader asks for
    for (const auto& entry : std::filesystem::directory_iterator(shipped))
    {
        if (entry.path().extension() != ".cfg")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        files[L"Config/" + entry.path().filename().wstring()] = text.str();
    }
    ASSERT_TRUE(files.count(L"Config/includes.cfg"));
    ASSERT_GE(files.size(), 2u);

    const std::map<std::wstring, std::string> originals = files;
    const ConfigurationLoader::FileSource source = [&files](const std::wstring& path, std::string& text)
    {
        auto found = files.find(path);
        if (found == files.end())
            return false;
        text = found->second;
        return true;
    };
    int loads = 0;
    int reportedLoads = 0;

    // Loads the tree with one file replaced; expectReport: the damage must be reported.
    auto check = [&](const std::wstring& path, const std::string& mutated, bool expectReport, const std::string& what)
    {
        files[path] = mutated;
        Configuration::Clear();
        const LogCounts counts;
        const bool loaded = ConfigurationLoader::Load(L"Config/", L"includes.cfg", source);
        ++loads;
        const std::string name = WStringToString(path);
        if (!loaded)
        {
            EXPECT_GE(counts.NewErrors(), 1) << name << ": " << what;
            EXPECT_TRUE(ErrorLog::AnyLineContains(log.Take(), "Could not open configuration file."))
                << name << ": " << what;
        }
        if (expectReport)
        {
            EXPECT_GE(counts.NewWarnings(), 1) << name << ": " << what << "\n---\n" << mutated;
            ++reportedLoads;
        }
        files[path] = originals.at(path);
    };

    uint32_t seed = 1;
    for (const auto& [name, text] : originals)
    {
        Mutator random(seed++);
        const std::vector<bool> reportedCuts = ReportedCuts(text);

        for (size_t p = 0; p < text.size(); ++p)
        {
            const bool cutNeedsReport = reportedCuts[p];
            check(name, text.substr(0, p), cutNeedsReport, "cut at " + std::to_string(p));
        }

        for (int flip = 0; flip < 1000; ++flip)
        {
            std::string mutated = text;
            const size_t at = random.Next() % mutated.size();
            mutated[at] = char(mutated[at] ^ char(1 + random.Next() % 255));
            check(name, mutated, false, "flip at " + std::to_string(at));
        }

        const std::vector<Line> lines = SplitLines(text);
        for (const Line& line : lines)
        {
            const size_t next = line.end < text.size() ? text.find('\n', line.end) + 1 : text.size();
            const std::string whole = text.substr(line.start, next - line.start);
            const bool isEnd = line.text == "::end";

            // A doubled end line is a stray one; a lost end line lets the block take what follows.
            std::string doubled = text;
            doubled.insert(line.start, whole);
            check(name, doubled, isEnd, "duplicated line: " + line.text);

            std::string deleted = text;
            deleted.erase(line.start, next - line.start);
            check(name, deleted, isEnd, "deleted line: " + line.text);
        }
    }
    EXPECT_GT(loads, 3000);
    EXPECT_GT(reportedLoads, 100) << "the shipped files hold blocks and typed entries to damage";
    Configuration::Clear();
}
