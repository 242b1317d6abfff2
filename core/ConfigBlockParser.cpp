/*
 * Shared helpers for the per-type block parsers: each instance keeps a block's section and its
 * dotted key, every warning ends with that key, and the number readers turn a failed prefix read
 * of a value word into a warning plus a false result.
 */
#include "core/ConfigBlockParser.h"

#include "core/Configuration.h"
#include "core/ConfigurationReader.h"
#include "core/Debug.h"

using NumberStatus = ConfigurationReader::NumberStatus;

// The key joins section and name with a dot: section "A" and name "b" give "A.b".
ConfigBlockParser::ConfigBlockParser(const std::string& section, const std::string& name, Texts texts)
    : m_section(section), m_key(section + "." + name), m_texts(texts)
{
}

void ConfigBlockParser::LogTooFew(const std::string& element) const
{
    // All the log helpers report at LogLevel::Warning, with the block's key last.
    Debug::LogError("Could not parse Element " + element + m_texts.tooFew + m_key, LogLevel::Warning);
}

void ConfigBlockParser::LogInvalidElement(const std::string& element) const
{
    Debug::LogError("Could not parse Element " + element + m_texts.invalidElement + m_key, LogLevel::Warning);
}

void ConfigBlockParser::LogWithKey(const std::string& message) const
{
    Debug::LogError(message + m_key, LogLevel::Warning);
}

void ConfigBlockParser::LogBadNumber(const std::string& element, const std::string& word) const
{
    Debug::LogError("Could not parse number " + word + " of Element " + element +
                        " (not a number or out of range) with name " + m_key,
                    LogLevel::Warning);
}

bool ConfigBlockParser::ReadInt(const std::string& element, const std::string& word, int32_t& value) const
{
    // Any status other than Ok is reported the same way, whatever its cause.
    if (ConfigurationReader::ReadIntPrefix(word, value) == NumberStatus::Ok)
        return true;
    LogBadNumber(element, word);
    return false;
}

bool ConfigBlockParser::ReadFloat(const std::string& element, const std::string& word, float& value) const
{
    if (ConfigurationReader::ReadFloatPrefix(word, value) == NumberStatus::Ok)
        return true;
    LogBadNumber(element, word);
    return false;
}

bool ConfigBlockParser::ReadDouble(const std::string& element, const std::string& word, double& value) const
{
    if (ConfigurationReader::ReadDoublePrefix(word, value) == NumberStatus::Ok)
        return true;
    LogBadNumber(element, word);
    return false;
}

bool ConfigBlockParser::ReadHex(const std::string& element, const std::string& word, uint32_t& value) const
{
    // The prefix is dropped only when digits follow it: "0x1F" reads as "1F", while a bare "0x"
    // goes to the reader whole. The warning quotes the original word, prefix included.
    std::string_view digits(word);
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.remove_prefix(2);
    if (ConfigurationReader::ReadHexPrefix(digits, value) == NumberStatus::Ok)
        return true;
    LogBadNumber(element, word);
    return false;
}

std::vector<std::string> ConfigBlockParser::SplitLine(const std::string& line)
{
    return Configuration::SplitString(line, ' ');
}

std::string ConfigBlockParser::ToLower(std::string text)
{
    // Only ASCII letters change; every other byte, including those of multi-byte characters,
    // passes unchanged, e.g. "CullMode" becomes "cullmode".
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}
