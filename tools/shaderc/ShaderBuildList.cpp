/*
 * Gathers the shader build jobs from the game configuration and the shader folder.
 * MakeShaderBuildList scans includes.cfg, and each file named by a "config" line, breadth-first
 * from a queue; a set of names already seen ensures each file is read only once. ScanFile collects
 * "wstring" values, "shaderfile" blocks and "shaderinit" stage references into one shared
 * ConfigScan. Each compiled block then gets its stage from a shaderinit reference, or else from
 * its file name's prefix. Prefixed .hlsl files that no block names are added with entry point
 * "main", and the jobs come out ordered by name because they are collected in a std::map.
 */
#include "ShaderBuildList.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace
{
// One ":ShaderFile" block; Key is "<section>.<block name>", and the defaults stay when the block
// omits an element.
struct ShaderFileBlock
{
    std::string Key;
    std::string Filename;
    std::string EntryPoint = "main";
    bool IsCompiled = true;
    bool UseOptimization = true;
};

// The stage words of a "shaderinit" block and the profile prefix each selects.
const std::map<std::string, std::string> kStageWords = {
    {"vertexshader", "vs"}, {"hullshader", "hs"},  {"domainshader", "ds"},
    {"geometryshader", "gs"}, {"pixelshader", "ps"}, {"computeshader", "cs"},
};

std::vector<std::string> SplitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// The cast to unsigned char keeps std::tolower away from negative values, which are undefined for
// it.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Only the exact words "false" and "0" are false, so "False" or "no" read as true.
bool ParseTruth(const std::string& word) { return word != "false" && word != "0"; }

// A text value: the next word, or the rest of the line when it starts with a quote; quotes dropped.
std::string TextValue(const std::string& line, const std::vector<std::string>& words, size_t index)
{
    if (index >= words.size())
        return {};
    std::string value = words[index];
    // A quoted value may hold spaces: for `config "my file.cfg"` the word is `"my`, so the value
    // is taken from the line's first quote and yields `my file.cfg`.
    if (!value.empty() && value[0] == '"')
    {
        size_t start = line.find('"');
        value = line.substr(start);
    }
    value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n'))
        value.pop_back();
    return value;
}

// Shared by every scanned file; a later "wstring" with the same key overwrites an earlier one.
struct ConfigScan
{
    std::map<std::string, std::string> WStrings;
    std::vector<ShaderFileBlock> ShaderFiles;
    // shaderinit section and (stage word, reference) pairs
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> ShaderInits;
};

void ScanFile(const std::string& path, ConfigScan& scan, std::deque<std::string>& queue,
              std::set<std::string>& named, std::vector<std::string>& warnings)
{
    std::ifstream in(path);
    if (!in)
    {
        warnings.push_back("cannot open configuration file " + path);
        return;
    }
    // The section restarts empty for each file, so entries before any "." line get keys like
    // ".name".
    std::string section;
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> words = SplitWords(line);
        // The index is in range because the stream never yields empty words.
        if (words.empty() || words[0][0] == '#')
            continue;
        const std::string& first = words[0];
        if (first[0] == '.')
        {
            section = first.substr(1);
            continue;
        }
        // A ":Type name" line opens a block whose raw lines run until a line that is exactly
        // "::end"; if no such line comes, the block runs to the end of the file.
        if (first[0] == ':')
        {
            std::string type = Lower(first.substr(1));
            std::string name = words.size() > 1 ? words[1] : std::string();
            std::vector<std::string> body;
            while (std::getline(in, line))
            {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (line == "::end")
                    break;
                if (!line.empty() && line[0] != '#')
                    body.push_back(line);
            }
            if (type == "shaderfile")
            {
                ShaderFileBlock block;
                block.Key = section + "." + name;
                for (const std::string& bodyLine : body)
                {
                    std::vector<std::string> w = SplitWords(bodyLine);
                    if (w.size() < 2)
                        continue;
                    std::string element = Lower(w[0]);
                    if (element == "filename")
                        block.Filename = w[1];
                    else if (element == "entrypoint")
                        block.EntryPoint = w[1];
                    else if (element == "iscompiled")
                        block.IsCompiled = ParseTruth(w[1]);
                    else if (element == "useoptimization")
                        block.UseOptimization = ParseTruth(w[1]);
                }
                if (!block.Filename.empty())
                    scan.ShaderFiles.push_back(block);
            }
            else if (type == "shaderinit")
            {
                std::vector<std::pair<std::string, std::string>> stages;
                for (const std::string& bodyLine : body)
                {
                    std::vector<std::string> w = SplitWords(bodyLine);
                    // Only lines whose first word is a known stage word are kept, paired with the
                    // block name they refer to.
                    if (w.size() >= 2 && kStageWords.count(Lower(w[0])))
                        stages.emplace_back(Lower(w[0]), w[1]);
                }
                scan.ShaderInits.emplace_back(section, stages);
            }
            continue;
        }
        if (first == "config")
        {
            std::string file = TextValue(line, words, 1);
            // Inserting into the set first means a file named twice, or naming itself, is queued
            // only once.
            if (!file.empty() && named.insert(file).second)
                queue.push_back(file);
        }
        else if (first == "wstring" && words.size() >= 3)
        {
            scan.WStrings[section + "." + words[1]] = TextValue(line, words, 2);
        }
    }
}
} // namespace

// For example, "psBlur" and "cs2Pass" give "ps" and "cs", while "position" (lower-case third
// letter) and "vs" (too short) give nothing.
std::string StagePrefixOf(const std::string& name)
{
    if (name.size() < 3)
        return {};
    std::string prefix = name.substr(0, 2);
    const char next = name[2];
    if (!(std::isupper(static_cast<unsigned char>(next)) || std::isdigit(static_cast<unsigned char>(next))))
        return {};
    for (const auto& stage : kStageWords)
    {
        if (stage.second == prefix)
            return prefix;
    }
    return {};
}

ShaderBuildList MakeShaderBuildList(const std::string& configFolder, const std::string& shaderFolder)
{
    namespace fs = std::filesystem;
    ShaderBuildList list;

    ConfigScan scan;
    // Seeding both the queue and the set with includes.cfg stops it from being queued again.
    std::deque<std::string> queue = {"includes.cfg"};
    std::set<std::string> named = {"includes.cfg"};
    while (!queue.empty())
    {
        std::string file = queue.front();
        queue.pop_front();
        ScanFile(configFolder + "/" + file, scan, queue, named, list.Warnings);
    }
    // A missing value reads as empty, because operator[] inserts an empty string.
    list.CompiledFolder = scan.WStrings["Pathes.ShaderCompiled"];
    list.SourceFolder = scan.WStrings["Pathes.ShaderHLSL"];

    // Stage of each shader file block, from the shader sets that refer to it (own section first).
    std::map<std::string, std::string> stageOfKey;
    std::set<std::string> keys;
    for (const ShaderFileBlock& block : scan.ShaderFiles)
        keys.insert(block.Key);
    // A reference is looked up as "<own section>.<reference>" first, then as a full key. When
    // several sets refer to one block, the last one read decides its stage.
    for (const auto& init : scan.ShaderInits)
    {
        for (const auto& stage : init.second)
        {
            std::string key = init.first + "." + stage.second;
            if (!keys.count(key))
                key = stage.second;
            if (keys.count(key))
                stageOfKey[key] = kStageWords.at(stage.first);
        }
    }

    std::map<std::string, ShaderBuildJob> jobs;
    for (const ShaderFileBlock& block : scan.ShaderFiles)
    {
        if (!block.IsCompiled)
            continue;
        // Blocks referred to by no shader set fall back to their file name's prefix.
        std::string stage = stageOfKey.count(block.Key) ? stageOfKey[block.Key] : StagePrefixOf(block.Filename);
        if (stage.empty())
        {
            list.Warnings.push_back("no stage known for shader " + block.Filename + " of " + block.Key);
            continue;
        }
        if (!fs::exists(fs::path(shaderFolder) / (block.Filename + ".hlsl")))
        {
            list.Warnings.push_back("no source " + block.Filename + ".hlsl for " + block.Key);
            continue;
        }
        // Every profile is shader model 5.0; for example, stage "cs" gives "cs_5_0".
        ShaderBuildJob job{block.Filename, block.EntryPoint, stage + "_5_0", block.UseOptimization, block.Key};
        auto found = jobs.find(job.Name);
        if (found != jobs.end())
        {
            // The first block to build a name is kept. A later one is dropped, with a warning only
            // when its entry point or profile differ.
            if (found->second.EntryPoint != job.EntryPoint || found->second.Profile != job.Profile)
                list.Warnings.push_back(block.Key + " builds " + job.Name + ".cso as " + job.Profile + " " +
                                        job.EntryPoint + " but " + found->second.Origin + " already as " +
                                        found->second.Profile + " " + found->second.EntryPoint);
            continue;
        }
        jobs.emplace(job.Name, job);
    }

    std::error_code error;
    // With the error_code overload, an unreadable folder yields no entries and sets the error
    // instead of throwing.
    for (const fs::directory_entry& entry : fs::directory_iterator(shaderFolder, error))
    {
        if (entry.path().extension() != ".hlsl")
            continue;
        std::string name = entry.path().stem().string();
        std::string stage = StagePrefixOf(name);
        // A file already built from a configuration block keeps that block's entry point and
        // settings.
        if (stage.empty() || jobs.count(name))
            continue;
        jobs.emplace(name, ShaderBuildJob{name, "main", stage + "_5_0", true, entry.path().filename().string()});
    }
    if (error)
        list.Warnings.push_back("cannot list the shader folder " + shaderFolder);

    // The map's order makes Jobs sorted by shader name.
    for (auto& job : jobs)
        list.Jobs.push_back(job.second);
    return list;
}
