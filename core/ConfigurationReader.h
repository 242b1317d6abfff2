#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Cursor over the text of one configuration or table file: whitespace-separated words with a
// few line-oriented reads, and the number readers the configuration formats use. Line ends are
// "\n" or "\r\n". Nothing here logs; callers report what they cannot use.
class ConfigurationReader
{
public:
    enum class NumberStatus
    {
        Ok,
        NoNumber,     // the next word does not start with a number
        OutOfRange,   // a number that does not fit the type
        EndOfText,    // no word left
    };

    explicit ConfigurationReader(std::string text);

    // Reads a whole file in binary; false when it cannot be opened.
    static bool ReadFile(const std::wstring& path, std::string& text);

    bool AtEnd() const { return m_pos >= m_text.size(); }
    // 1-based line of the read position.
    int LineNumber() const { return m_line; }

    // Skips whitespace (line ends included) and reads the next run of non-whitespace.
    bool ReadWord(std::string& word);
    // Skips whitespace, then reads a number the way a standard stream does: it stops at the
    // first character that cannot continue it. On failure the position stays at the bad word.
    NumberStatus ReadInt(int32_t& value);
    NumberStatus ReadFloat(float& value);
    // The rest of the current line without its line end; the line end is consumed.
    std::string RestOfLine();
    void SkipLine() { RestOfLine(); }
    // A whole line; false at the end of the text.
    bool ReadLine(std::string& line);

    // Number at the start of a word: an optional sign, then digits; the rest of the word is
    // ignored. ReadHexPrefix reads base-16 digits only (no sign, no "0x").
    static NumberStatus ReadIntPrefix(std::string_view word, int32_t& value);
    static NumberStatus ReadHexPrefix(std::string_view word, uint32_t& value);
    static NumberStatus ReadFloatPrefix(std::string_view word, float& value);
    static NumberStatus ReadDoublePrefix(std::string_view word, double& value);
    // C atoi: leading whitespace, sign and digits; 0 without digits; saturates when too large.
    static int32_t AtoI(std::string_view word);

private:
    void SkipWhitespace();
    void Advance(size_t count);

    std::string m_text;
    size_t m_pos = 0;
    int m_line = 1;
};
