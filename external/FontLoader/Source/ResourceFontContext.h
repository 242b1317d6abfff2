#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <dwrite.h>

class ResourceFontFileLoader;
class ResourceFontCollectionLoader;

// Process-wide state of the font loader. The factory holds a reference and is
// forgotten by ResourceFontContext::ForgetFactory when its device wrapper goes.
extern IDWriteFactory* g_dwriteFactory;
// Font-file id to path; ids are 110, 111, ... in the order the paths first appear.
extern std::map<int, std::wstring> g_loadedFontFiles;

// The font files a device wrapper draws text with, gathered into one custom
// DirectWrite collection (files on disk, referenced through the collection
// loader). Without font files text formats use the system collection.
class ResourceFontContext
{
public:
    static constexpr int kFirstFontId = 110;
    // The registration result before the loaders are registered.
    static constexpr HRESULT kNotRegistered = 1;

    ResourceFontContext() = default;
    ~ResourceFontContext();
    ResourceFontContext(const ResourceFontContext&) = delete;
    ResourceFontContext& operator=(const ResourceFontContext&) = delete;

    // Registers the loaders with the factory (once per context) and builds the
    // collection when font files are known. Returns the last result.
    HRESULT Initialize(IDWriteFactory* factory);

    // Adds the paths to the context; a new path rebuilds the collection.
    HRESULT AddFontFile(const std::wstring& path);
    HRESULT AddFontFiles(const std::vector<std::wstring>& paths);

    // Builds the custom collection from the context's font ids.
    HRESULT CreateFontCollection();

    // The custom collection (built on first use) or null without font files; not referenced.
    IDWriteFontCollection* GetFontCollection();
    // Referenced: the custom collection, or the system collection for a context without font files.
    HRESULT GetFontCollection(IDWriteFontCollection** collection);

    // Id of exactly that path among the loaded font files, or -1.
    static int FindFontFile(const std::wstring& path);

    const std::set<int>& GetFontIds() const { return m_fontIds; }
    size_t GetFontIdCount() const { return m_fontIdCount; }
    HRESULT GetRegistrationResult() const { return m_registrationResult; }

    static ResourceFontFileLoader* GetFileLoader();
    static ResourceFontCollectionLoader* GetCollectionLoader();
    static bool HasFileLoader();
    static bool HasCollectionLoader();
    static const std::map<int, std::wstring>& GetLoadedFontFiles();

    // Unregisters both loaders from the remembered factory and drops its reference,
    // so that a later device wrapper starts with its own factory.
    static void ForgetFactory();

private:
    void ReleaseCollection();

    std::set<int> m_fontIds;
    size_t m_fontIdCount = 0;
    IDWriteFontCollection* m_collection = nullptr;
    HRESULT m_registrationResult = kNotRegistered;
};
