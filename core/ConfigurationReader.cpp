/*
 * Turns configuration text into words, lines and numbers. A ConfigurationReader owns its text and
 * moves one position through it. Advance is the only step that counts line ends, so every read
 * that consumes characters goes through it or through RestOfLine, which counts its own line end.
 * The number reads skip whitespace and then let the static prefix parsers decide. The cursor moves
 * only on Ok, by the length the matching token-length helper measures, so a failed read leaves the
 * position on the bad word. The prefix parsers handle the sign and digits themselves and leave the
 * conversion to std::from_chars.
 */
#include "core/ConfigurationReader.h"

#include <charconv>
#include <cstdio>
#include <limits>

namespace
{
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Length of the longest prefix of text that forms a decimal floating-point number:
// [sign] digits [. digits] [(e|E) [sign] digits], with at least one mantissa digit.
// An exponent marker not followed by digits is not part of the number.
size_t FloatTokenLength(std::string_view text)
{
    // Example: "-2.5E3abc" measures 6, while "1.5e+x" measures 3 because the exponent has no
    // digit. A lone "." measures 0, since digits counts mantissa digits on both sides of the
    // point.
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.')
    {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        size_t e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-'))
            ++e;
        if (e < text.size() && IsDigit(text[e]))
        {
            while (e < text.size() && IsDigit(text[e]))
                ++e;
            i = e;
        }
    }
    return i;
}

// value is written only on Ok, so a caller's default survives NoNumber and OutOfRange.
template <class T> ConfigurationReader::NumberStatus ParseFloating(std::string_view word, T& value)
{
    const size_t length = FloatTokenLength(word);
    if (length == 0)
        return ConfigurationReader::NumberStatus::NoNumber;
    std::string_view token = word.substr(0, length);
    if (token[0] == '+')
        token.remove_prefix(1);   // from_chars takes no plus sign
    T parsed = 0;
    const auto result = std::from_chars(token.data(), token.data() + token.size(), parsed);
    if (result.ec == std::errc::result_out_of_range)
        return ConfigurationReader::NumberStatus::OutOfRange;
    if (result.ec != std::errc())
        return ConfigurationReader::NumberStatus::NoNumber;
    value = parsed;
    return ConfigurationReader::NumberStatus::Ok;
}

// Measures a sign plus at least one digit, with no point or exponent: "+12ab" gives 3, and a bare
// "+" or "-" gives 0.
size_t IntTokenLength(std::string_view text)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const size_t start = i;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    return i == start ? 0 : i;
}

size_t WordLength(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && !IsSpace(text[i]))
        ++i;
    return i;
}
}   // namespace

ConfigurationReader::ConfigurationReader(std::string text) : m_text(std::move(text)) {}

bool ConfigurationReader::ReadFile(const std::wstring& path, std::string& text)
{
    // Emptied first, so a failed open leaves text empty rather than holding an earlier file.
    text.clear();
    // A name with an embedded null would silently open a different file.
    if (path.find(L'\0') != std::wstring::npos)
        return false;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return false;
    // Reads 16384-byte chunks until fread returns 0, appending each one; binary mode keeps "\r\n"
    // intact for RestOfLine to strip.
    char buffer[16384];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, count);
    std::fclose(file);
    return true;
}

void ConfigurationReader::Advance(size_t count)
{
    // Stops at the text end even when count runs past it, and counts each newline stepped over,
    // which keeps LineNumber right.
    for (size_t end = m_pos + count; m_pos < end && m_pos < m_text.size(); ++m_pos)
    {
        if (m_text[m_pos] == '\n')
            ++m_line;
    }
}

void ConfigurationReader::SkipWhitespace()
{
    while (m_pos < m_text.size() && IsSpace(m_text[m_pos]))
        Advance(1);
}

bool ConfigurationReader::ReadWord(std::string& word)
{
    SkipWhitespace();
    const size_t length = WordLength(std::string_view(m_text).substr(m_pos));
    if (length == 0)
        return false;
    word.assign(m_text, m_pos, length);
    Advance(length);   // a word holds no line end, so the line count stays right
    return true;
}

ConfigurationReader::NumberStatus ConfigurationReader::ReadInt(int32_t& value)
{
    // Example: on "  12abc" it returns 12 and leaves the position on "abc"; on "x" it returns
    // NoNumber without moving.
    SkipWhitespace();
    if (AtEnd())
        return NumberStatus::EndOfText;
    const std::string_view rest = std::string_view(m_text).substr(m_pos);
    const NumberStatus status = ReadIntPrefix(rest, value);
    if (status == NumberStatus::Ok)
        Advance(IntTokenLength(rest));
    return status;
}

ConfigurationReader::NumberStatus ConfigurationReader::ReadFloat(float& value)
{
    SkipWhitespace();
    if (AtEnd())
        return NumberStatus::EndOfText;
    const std::string_view rest = std::string_view(m_text).substr(m_pos);
    const NumberStatus status = ReadFloatPrefix(rest, value);
    if (status == NumberStatus::Ok)
        Advance(FloatTokenLength(rest));
    return status;
}

std::string ConfigurationReader::RestOfLine()
{
    // Example: with "ab\r\ncd" at position 0, end is 3, the '\r' before it is dropped, "ab" is
    // returned and the position moves to 4. On a last line without '\n' the text runs to its end
    // and no line is counted.
    size_t end = m_text.find('\n', m_pos);
    const bool hasLineEnd = end != std::string::npos;
    if (!hasLineEnd)
        end = m_text.size();
    size_t contentEnd = end;
    if (hasLineEnd && contentEnd > m_pos && m_text[contentEnd - 1] == '\r')
        --contentEnd;
    std::string line = m_text.substr(m_pos, contentEnd - m_pos);
    m_pos = hasLineEnd ? end + 1 : end;
    if (hasLineEnd)
        ++m_line;
    return line;
}

bool ConfigurationReader::ReadLine(std::string& line)
{
    // Checked first because RestOfLine at the end would return an empty string, indistinguishable
    // from a blank line.
    if (AtEnd())
        return false;
    line = RestOfLine();
    return true;
}

ConfigurationReader::NumberStatus ConfigurationReader::ReadIntPrefix(std::string_view word, int32_t& value)
{
    const size_t length = IntTokenLength(word);
    if (length == 0)
        return NumberStatus::NoNumber;
    std::string_view token = word.substr(0, length);
    if (token[0] == '+')
        token.remove_prefix(1);
    int32_t parsed = 0;
    const auto result = std::from_chars(token.data(), token.data() + token.size(), parsed);
    if (result.ec == std::errc::result_out_of_range)
        return NumberStatus::OutOfRange;
    if (result.ec != std::errc())
        return NumberStatus::NoNumber;
    value = parsed;
    return NumberStatus::Ok;
}

ConfigurationReader::NumberStatus ConfigurationReader::ReadHexPrefix(std::string_view word, uint32_t& value)
{
    // Example: "1Fz" measures 2 and gives 31; nine digits such as "100000000" do not fit 32 bits
    // and give OutOfRange.
    size_t length = 0;
    while (length < word.size() && IsHexDigit(word[length]))
        ++length;
    if (length == 0)
        return NumberStatus::NoNumber;
    uint32_t parsed = 0;
    const auto result = std::from_chars(word.data(), word.data() + length, parsed, 16);
    if (result.ec == std::errc::result_out_of_range)
        return NumberStatus::OutOfRange;
    if (result.ec != std::errc())
        return NumberStatus::NoNumber;
    value = parsed;
    return NumberStatus::Ok;
}

ConfigurationReader::NumberStatus ConfigurationReader::ReadFloatPrefix(std::string_view word, float& value)
{
    return ParseFloating(word, value);
}

ConfigurationReader::NumberStatus ConfigurationReader::ReadDoublePrefix(std::string_view word, double& value)
{
    return ParseFloating(word, value);
}

int32_t ConfigurationReader::AtoI(std::string_view word)
{
    // Example: "  -2147483649" builds magnitude 2147483649, negates it and saturates to the int32
    // minimum; text without digits leaves magnitude 0 and returns 0.
    size_t i = 0;
    while (i < word.size() && IsSpace(word[i]))
        ++i;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-'))
        negative = word[i++] == '-';
    int64_t magnitude = 0;
    for (; i < word.size() && IsDigit(word[i]); ++i)
    {
        magnitude = magnitude * 10 + (word[i] - '0');
        // The limit is max + 1 so "-2147483648" still comes out exact; stopping once past it keeps
        // a digit run of any length from overflowing int64, and both saturation checks below still
        // fire.
        if (magnitude > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            break;
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (signedValue < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(signedValue);
}
