#pragma once

#include <functional>
#include <string>
#include <vector>

// Reads the configuration files into the store: the root file and every file named by its
// "config" lines, breadth-first and each once, then hands the typed blocks to their parsers type
// by type. Files come from a source, so the same reading runs over disk files or text in memory.
class ConfigurationLoader
{
public:
    // Fills text with the whole file at path; false when it cannot be opened.
    using FileSource = std::function<bool(const std::wstring& path, std::string& text)>;

    // False when a configuration file could not be opened (then no block is parsed).
    static bool Load(const std::wstring& folder, const std::wstring& rootFile, const FileSource& source);
    // Appends the rows of the table file "<Pathes.Table><fileName>"; Row is XMFLOAT4 or XMINT4.
    template <class Row>
    static void LoadTable(std::vector<Row>& rows, const std::wstring& fileName, const FileSource& source);
};
