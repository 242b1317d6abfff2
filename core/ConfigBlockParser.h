#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The line rules shared by the parsers of typed configuration blocks: the block's key, splitting
// body lines at single blanks, lower-cased element keywords, and the level-1 messages that name
// the block. One instance per block being parsed.
class ConfigBlockParser
{
public:
    // The type's message texts, e.g. " of Rasterizer Desc (too few arguments) with name ".
    struct Texts
    {
        const char* tooFew;
        const char* invalidElement;
    };

    ConfigBlockParser(const std::string& section, const std::string& name, Texts texts);

    const std::string& Key() const { return m_key; }
    const std::string& Section() const { return m_section; }

    // Calls handle(element, words) for every body line of at least two words, with the element
    // (the first word) lower-cased and words[0] the original first word. handle returns false
    // for an element that is not a keyword of the type; that line is then reported and ignored.
    // Lines of fewer than two words are reported as too short and never reach handle.
    template <class Handler> void ForEachElement(const std::vector<std::string>& lines, Handler&& handle) const
    {
        for (const std::string& line : lines)
        {
            std::vector<std::string> words = SplitLine(line);
            if (words.size() < 2)
            {
                LogTooFew(words.empty() ? std::string() : words[0]);
                continue;
            }
            const std::string element = ToLower(words[0]);
            if (!handle(element, words))
                LogInvalidElement(element);
        }
    }

    // "Could not parse Element " + element + the type's too-few text + key.
    void LogTooFew(const std::string& element) const;
    void LogInvalidElement(const std::string& element) const;
    // message + key, at level 1.
    void LogWithKey(const std::string& message) const;
    // A value word that should start with a number but does not (or is out of range).
    void LogBadNumber(const std::string& element, const std::string& word) const;

    // Readers of value words; each logs through LogBadNumber and returns false on failure,
    // leaving value unchanged.
    bool ReadInt(const std::string& element, const std::string& word, int32_t& value) const;
    bool ReadFloat(const std::string& element, const std::string& word, float& value) const;
    bool ReadDouble(const std::string& element, const std::string& word, double& value) const;
    bool ReadHex(const std::string& element, const std::string& word, uint32_t& value) const;

    static std::vector<std::string> SplitLine(const std::string& line);
    static std::string ToLower(std::string text);

private:
    std::string m_section;
    std::string m_key;
    Texts m_texts;
};
