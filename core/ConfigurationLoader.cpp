/*
 * Reads the configuration text into the Configuration store. Load walks the root file and every
 * file named by a config line, breadth-first and each once. Typed value lines go straight into the
 * Configuration tables, and complex blocks are collected per lowercased header word. Only after
 * every file is read are the blocks handed to their parsers in kBlockTypes order, so a block can
 * refer to a block of an earlier type whatever file it came from. Table files are loaded the
 * moment their tablef/tablei line is read, through the same file source, and errors are logged
 * with file and line while reading goes on where it can.
 */
#include "core/ConfigurationLoader.h"

#include "core/Configuration.h"
#include "core/ConfigurationReader.h"
#include "core/Debug.h"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace
{
// Every block record is: section, block name, then the kept body lines.
using BlockRecord = std::vector<std::string>;

// Shared by every file of one Load call. queue holds the files to read in order and grows while it
// is walked. named holds every name ever queued, the root included, so a file named twice is read
// once. blocksByType holds block records per lowercased header word until all files are read.
// source is the reader given to Load and is reused for table files.
struct LoadState
{
    const ConfigurationLoader::FileSource* source;
    std::vector<std::wstring> queue;
    std::vector<std::wstring> named;
    std::unordered_map<std::string, std::vector<BlockRecord>> blocksByType;
};

// Block types in the order they are parsed: later types refer to earlier ones by name.
struct BlockType
{
    const char* word;
    void (*parse)(const std::string&, const std::string&, const std::vector<std::string>&);
};

// Header words missing from this list are collected but never parsed, with no message. Within one
// type, blocks are parsed in the order read: files breadth-first, then position in the file.
const BlockType kBlockTypes[] = {
    {"rasterizerdesc", &Configuration::ParseRasterizerDesc},
    {"depthstencildesc", &Configuration::ParseDepthStencilDesc},
    {"blenddesc", &Configuration::ParseBlendDesc},
    {"shaderfile", &Configuration::ParseShaderFile},
    {"shadermacroset", &Configuration::ParseShaderMacroSet},
    {"rendercallflags", &Configuration::ParseRenderCallFlags},
    {"shaderinit", &Configuration::ParseShaderInit},
    {"renderpassinit", &Configuration::ParseRenderPassInit},
};

std::wstring Where(const std::wstring& path, int line)
{
    return L"(" + path + L", line " + std::to_wstring(line) + L")";
}

void LogUnreadableNumber(const std::string& key, const std::wstring& path, int line)
{
    Debug::LogError(L"Could not read a number for key " + StringToWString(key) + L" in configuration file. " +
                        Where(path, line),
                    LogLevel::Error);
}

void LogEndInsideEntry(const std::string& form, const std::wstring& path, int line)
{
    Debug::LogError(
        L"Configuration file ends inside an entry of type " + StringToWString(form) + L". " + Where(path, line), LogLevel::Error);
}

// Only A-Z change and every other byte stays, so block header words match kBlockTypes
// case-insensitively for ASCII letters only.
std::string ToLowerAscii(std::string text)
{
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

// Reads count numbers of one line into values. On failure the missing values are 0, the
// failure is logged and the reader is left where the next entry starts: at the offending word
// when the line ran short and the word stands on a later line, else after the current line.
template <class T>
void ReadNumbers(ConfigurationReader& reader, T* values, int count, const std::string& key, const std::wstring& path,
                 int entryLine)
{
    using NumberStatus = ConfigurationReader::NumberStatus;
    for (int i = 0; i < count; ++i)
    {
        NumberStatus status;
        if constexpr (std::is_same_v<T, float>)
            status = reader.ReadFloat(values[i]);
        else
            status = reader.ReadInt(values[i]);
        // Whatever the failure, the value is still stored by the caller, with 0 in every place not
        // read.
        if (status != NumberStatus::Ok)
        {
            for (int j = i; j < count; ++j)
                values[j] = T(0);
            LogUnreadableNumber(key, path, entryLine);
            // The line-number check tells the cases apart: if the failing read already moved to a
            // later line, skipping would throw that line's entry away. At EndOfText there is
            // nothing left to skip.
            if (status != NumberStatus::EndOfText && reader.LineNumber() == entryLine)
                reader.SkipLine();
            return;
        }
    }
    // On success, any words after the numbers on the entry line are dropped.
    reader.SkipLine();
}

// The text rule: the next word, or the rest of its line when it begins with a double quote;
// double quotes are then removed. False when the file ends first.
bool ReadText(ConfigurationReader& reader, std::string& text)
{
    if (!reader.ReadWord(text))
        return false;
    // A quoted value takes the rest of its line, so spaces inside the quotes survive. An unquoted
    // value is one word, and the rest of its line is dropped.
    if (text[0] == '"')
        text += reader.RestOfLine();
    else
        reader.SkipLine();
    // Every quote character is removed, not only the outer pair, and anything after the closing
    // quote stays part of the text.
    Configuration::StripQuotes(text);
    return true;
}

// "enum" values: "0x" selects base 16, else decimal; the number at the start of the word.
bool ParseEnumWord(const std::string& word, int32_t& value)
{
    using NumberStatus = ConfigurationReader::NumberStatus;
    // Only a lower-case "0x" selects hex, so "0X1F" takes the decimal path. "0x1F" gives 31, and a
    // hex value above 0x7FFFFFFF is rejected instead of turning negative.
    if (word.size() >= 2 && word[0] == '0' && word[1] == 'x')
    {
        std::string_view digits(word);
        digits.remove_prefix(2);
        uint32_t parsed = 0;
        if (ConfigurationReader::ReadHexPrefix(digits, parsed) != NumberStatus::Ok ||
            parsed > uint32_t(std::numeric_limits<int32_t>::max()))
            return false;
        value = int32_t(parsed);
        return true;
    }
    return ConfigurationReader::ReadIntPrefix(word, value) == NumberStatus::Ok;
}

// Reads a complex block after its header word. False (block dropped, error logged) when the
// file ends before the "::end" line.
bool ReadBlock(ConfigurationReader& reader, const std::string& headerWord, const std::string& section,
               const std::wstring& path, LoadState& state)
{
    // Taken before reading on, so messages point at the header and not at the place where the file
    // ended.
    const int headerLine = reader.LineNumber();
    // The leading ':' is dropped and the rest lowercased, so ":ShaderInit" is filed under
    // "shaderinit".
    const std::string type = ToLowerAscii(headerWord.substr(1));
    std::string name;
    if (!reader.ReadWord(name))
    {
        Debug::LogError(L"Block " + StringToWString(headerWord) +
                            L" has no name and no ::end line before the end of configuration file. " +
                            Where(path, headerLine),
                        LogLevel::Error);
        return false;
    }
    BlockRecord record{section, name};
    // The rest of the header line is the first candidate body line and is tested like any other.
    std::string line = reader.RestOfLine();
    bool ended = false;
    do
    {
        if (line == "::end")
        {
            ended = true;
            break;
        }
        // Empty lines and lines starting with '#' are left out of the body.
        if (!line.empty() && line[0] != '#')
            record.push_back(line);
    } while (reader.ReadLine(line));
    // Without an end line the reader has used up the file, so the caller's loop ends too; the
    // partial block is not stored.
    if (!ended)
    {
        Debug::LogError(L"Block " + StringToWString(headerWord) + L" " + StringToWString(name) +
                            L" has no ::end line before the end of configuration file; it is "
                            L"dropped. " +
                            Where(path, headerLine),
                        LogLevel::Error);
        return false;
    }
    state.blocksByType[type].push_back(std::move(record));
    return true;
}

void ReadConfigurationFile(ConfigurationReader& reader, const std::wstring& path, LoadState& state)
{
    // Declared per file, so each file starts with an empty section; before any section line, keys
    // begin with "." (".Width").
    std::string section;
    std::string word;
    std::string name;
    while (reader.ReadWord(word))
    {
        const int line = reader.LineNumber();
        const char first = word[0];
        if (first == '#')
        {
            reader.SkipLine();
            continue;
        }
        if (first == '.')
        {
            // The section is the word after the dot; the rest of that line is ignored.
            section = word.substr(1);
            reader.SkipLine();
            continue;
        }
        if (word == "::end")
        {
            // Outside a block this line would open a block of its own and swallow the lines
            // after it up to the next block's end.
            Debug::LogError(L"Stray ::end line outside a block in configuration file; it is "
                            L"ignored. " +
                                Where(path, line),
                            LogLevel::Error);
            reader.SkipLine();
            continue;
        }
        // Any other word starting with ':' opens a block, so the stray "::end" test must come
        // before this one.
        if (first == ':')
        {
            ReadBlock(reader, word, section, path, state);
            continue;
        }

        const bool isValueLine = word == "bool" || word == "int" || word == "float" || word == "float2" ||
                                 word == "float3" || word == "float4" || word == "string" || word == "wstring" ||
                                 word == "tablef" || word == "tablei" || word == "enum";
        // The named file is relative to the load folder and is read after every file queued before
        // it; a name already queued is not queued again.
        if (word == "config")
        {
            std::string file;
            if (!ReadText(reader, file))
            {
                LogEndInsideEntry(word, path, line);
                return;
            }
            const std::wstring wideName = StringToWString(file);
            if (std::find(state.named.begin(), state.named.end(), wideName) == state.named.end())
            {
                state.named.push_back(wideName);
                state.queue.push_back(wideName);
            }
            continue;
        }
        // A line with an unknown first word is skipped without a message.
        if (!isValueLine)
        {
            reader.SkipLine();
            continue;
        }
        if (!reader.ReadWord(name))
        {
            LogEndInsideEntry(word, path, line);
            return;
        }
        const std::string key = section + "." + name;

        if (word == "bool")
        {
            std::string value;
            if (!reader.ReadWord(value))
            {
                LogEndInsideEntry(word, path, line);
                return;
            }
            // Only the exact words true and false store a value; any other word stores nothing, so
            // a later GetBool yields its default. ParseBool is not used here.
            if (value == "true")
                Configuration::SetBool(key, true);
            else if (value == "false")
                Configuration::SetBool(key, false);
            reader.SkipLine();
        }
        else if (word == "int")
        {
            int32_t value = 0;
            // Stored even when unreadable, as 0, since ReadNumbers has zeroed it.
            ReadNumbers(reader, &value, 1, key, path, line);
            Configuration::SetInt(key, value);
        }
        else if (word == "float")
        {
            float value = 0.0f;
            ReadNumbers(reader, &value, 1, key, path, line);
            Configuration::SetFloat(key, value);
        }
        else if (word == "float2")
        {
            float v[2] = {};
            ReadNumbers(reader, v, 2, key, path, line);
            Configuration::SetFloat2(key, DirectX::XMFLOAT2(v[0], v[1]));
        }
        else if (word == "float3")
        {
            float v[3] = {};
            ReadNumbers(reader, v, 3, key, path, line);
            Configuration::SetFloat3(key, DirectX::XMFLOAT3(v[0], v[1], v[2]));
        }
        else if (word == "float4")
        {
            float v[4] = {};
            ReadNumbers(reader, v, 4, key, path, line);
            Configuration::SetFloat4(key, DirectX::XMFLOAT4(v[0], v[1], v[2], v[3]));
        }
        else if (word == "enum")
        {
            std::string value;
            // At end of file the key is still stored as 0 before returning.
            if (!reader.ReadWord(value))
            {
                Configuration::SetEnum(key, 0);
                LogUnreadableNumber(key, path, line);
                return;
            }
            int32_t number = 0;
            // An unreadable word stores 0, and reading goes on with the next line.
            if (!ParseEnumWord(value, number))
            {
                number = 0;
                LogUnreadableNumber(key, path, line);
            }
            Configuration::SetEnum(key, number);
            reader.SkipLine();
        }
        else
        {
            std::string text;
            if (!ReadText(reader, text))
            {
                LogEndInsideEntry(word, path, line);
                return;
            }
            if (word == "string")
                Configuration::SetString(key, text);
            else if (word == "wstring")
                Configuration::SetWString(key, StringToWString(text));
            else if (word == "tablef")
            {
                // Read at once, so "Pathes.Table" must already be set by an earlier line or an
                // earlier file; its value at this moment builds the table path.
                std::vector<DirectX::XMFLOAT4> table;
                ConfigurationLoader::LoadTable(table, StringToWString(text), *state.source);
                Configuration::SetFloat4Table(key, std::move(table));
            }
            else
            {
                std::vector<DirectX::XMINT4> table;
                ConfigurationLoader::LoadTable(table, StringToWString(text), *state.source);
                Configuration::SetInt4Table(key, std::move(table));
            }
        }
    }
}

// Rows of four numbers, one row a line; the first number from the line's first word alone.
// A row whose later numbers cannot be read is kept (missing numbers 0) and ends the table.
template <class Row, class T>
void ReadTableRows(ConfigurationReader& reader, const std::wstring& path, std::vector<Row>& rows)
{
    using NumberStatus = ConfigurationReader::NumberStatus;
    std::string first;
    while (reader.ReadWord(first))
    {
        const int line = reader.LineNumber();
        // A row is a comment only when its first word starts with '#'.
        if (first[0] == '#')
        {
            reader.SkipLine();
            continue;
        }
        T values[4] = {};
        NumberStatus status;
        // The first number comes from the word already read; if it fails, the row gets 0 there and
        // a log but continues.
        if constexpr (std::is_same_v<T, float>)
            status = ConfigurationReader::ReadFloatPrefix(first, values[0]);
        else
            status = ConfigurationReader::ReadIntPrefix(first, values[0]);
        if (status != NumberStatus::Ok)
        {
            values[0] = T(0);
            Debug::LogError(L"Could not read a number in table file. " + Where(path, line), LogLevel::Error);
        }
        bool complete = true;
        // The other three numbers come from the reader; once one fails, the rest stay 0.
        for (int i = 1; i < 4 && complete; ++i)
        {
            if constexpr (std::is_same_v<T, float>)
                status = reader.ReadFloat(values[i]);
            else
                status = reader.ReadInt(values[i]);
            if (status != NumberStatus::Ok)
            {
                values[i] = T(0);
                complete = false;
            }
        }
        // Rows are appended, and the caller's list is never cleared. For example, the line "1 2 x"
        // adds (1,2,0,0) and then ends the table.
        rows.push_back(Row(values[0], values[1], values[2], values[3]));
        if (!complete)
        {
            Debug::LogError(L"Could not read a number in table file; the rest of the table is "
                            L"not read. " +
                                Where(path, line),
                            LogLevel::Error);
            return;
        }
        // Words after the fourth number are ignored.
        reader.SkipLine();
    }
}

}   // namespace

bool Configuration::Load()
{
    return Load(L"Config/", L"includes.cfg");
}

bool Configuration::Load(const std::wstring& folder, const std::wstring& rootFile)
{
    // The file source is a parameter of ConfigurationLoader::Load; here it reads from disk with
    // ConfigurationReader::ReadFile.
    return ConfigurationLoader::Load(folder, rootFile, &ConfigurationReader::ReadFile);
}

void Configuration::LoadFloatTable(std::vector<DirectX::XMFLOAT4>& table, const std::wstring& fileName)
{
    ConfigurationLoader::LoadTable(table, fileName, &ConfigurationReader::ReadFile);
}

void Configuration::LoadIntTable(std::vector<DirectX::XMINT4>& table, const std::wstring& fileName)
{
    ConfigurationLoader::LoadTable(table, fileName, &ConfigurationReader::ReadFile);
}

bool ConfigurationLoader::Load(const std::wstring& folder, const std::wstring& rootFile, const FileSource& source)
{
    LoadState state;
    state.source = &source;
    state.queue.push_back(rootFile);
    // The root also goes into named, so a config line naming it is ignored.
    state.named.push_back(rootFile);

    // Breadth-first: the queue grows at its end while it is walked.
    for (size_t next = 0; next < state.queue.size(); ++next)
    {
        // A new string built from the entry, so it stays valid when reading this file grows the
        // queue and reallocates it; the loop walks by index for the same reason.
        const std::wstring path = folder + state.queue[next];
        std::string text;
        if (!source(path, text))
        {
            Debug::LogError(L"Could not open configuration file. (" + path + L")", LogLevel::Error);
            // One file that cannot be opened ends the load at once. Later files are not read and
            // no block is parsed, though values already read stay stored.
            return false;
        }
        ConfigurationReader reader(std::move(text));
        ReadConfigurationFile(reader, path, state);
    }

    // Runs only after every file is read, one type at a time in kBlockTypes order.
    for (const BlockType& type : kBlockTypes)
    {
        auto found = state.blocksByType.find(type.word);
        if (found == state.blocksByType.end())
            continue;
        for (const BlockRecord& record : found->second)
        {
            // Drops the section and name at the front of the record; record {Render, Main, a, b}
            // gives section Render, name Main and body {a, b}.
            const std::vector<std::string> body(record.begin() + 2, record.end());
            type.parse(record[0], record[1], body);
        }
    }
    return true;
}

template <class Row>
void ConfigurationLoader::LoadTable(std::vector<Row>& rows, const std::wstring& fileName, const FileSource& source)
{
    using Number = std::conditional_t<std::is_same_v<Row, DirectX::XMFLOAT4>, float, int32_t>;
    // "Pathes.Table" names a folder and ends with a separator.
    const std::wstring path = Configuration::GetWString("Pathes.Table", L"") + fileName;
    std::string text;
    // If "Pathes.Table" is not set, the miss is logged and the path is the bare file name.
    if (!source(path, text))
    {
        Debug::LogError(L"Could not open table file. (" + path + L")", LogLevel::Error);
        return;
    }
    ConfigurationReader reader(std::move(text));
    ReadTableRows<Row, Number>(reader, path, rows);
}

// LoadTable is defined in this file, so these two row types are the only ones other files can link
// against.
template void ConfigurationLoader::LoadTable(std::vector<DirectX::XMFLOAT4>&, const std::wstring&, const FileSource&);
template void ConfigurationLoader::LoadTable(std::vector<DirectX::XMINT4>&, const std::wstring&, const FileSource&);

std::vector<std::string> Configuration::SplitString(const std::string& text, char delimiter)
{
    std::vector<std::string> words;
    size_t start = 0;
    // For example "a,b," gives {"a","b"}, because a trailing delimiter adds no empty word; empty
    // text gives no words.
    while (start < text.size())
    {
        const size_t end = text.find(delimiter, start);
        if (end == std::string::npos)
        {
            words.push_back(text.substr(start));
            break;
        }
        words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

bool Configuration::ParseBool(const std::string& text)
{
    // Any other text counts as true, including "False" and "no".
    return !(text == "false" || text == "0");
}

void Configuration::StripQuotes(std::string& text)
{
    // Removes every '"' anywhere in the text, so say "hi" becomes say hi.
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
}
