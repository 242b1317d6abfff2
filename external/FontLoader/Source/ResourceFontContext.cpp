/*
 * Keeps one process-wide DirectWrite factory, a process-wide table of font-file paths keyed by
 * small integer ids, and per-context sets of those ids that become one custom font collection.
 * Initialize registers the two process-lifetime loaders with the factory and caches the result,
 * and AddFontFiles assigns ids and rebuilds the collection when the context gains an id.
 * CreateFontCollection passes the context's sorted ids as the collection key. GetFontCollection
 * builds the collection lazily, or falls back to the system collection. ForgetFactory unregisters
 * the loaders and drops the factory, so the next Initialize with a factory starts over.
 */
#include "external/FontLoader/Source/ResourceFontContext.h"

#include <memory>

#include "core/Debug.h"
#include "external/FontLoader/Source/ResourceFontCollectionLoader.h"
#include "external/FontLoader/Source/ResourceFontFileLoader.h"

IDWriteFactory* g_dwriteFactory = nullptr;
std::map<int, std::wstring> g_loadedFontFiles;

namespace
{
// The two loaders live for the whole process. The process keeps a reference of
// its own, so that DirectWrite releasing them at unregistration does not delete
// them under a later device wrapper.
template <class Loader> struct ProcessLoader
{
    // Created by new and reference-counted, so it cannot be a plain static member; the
    // constructor's AddRef keeps its count at least one until the static is destroyed.
    Loader* loader;
    ProcessLoader() : loader(new Loader()) { loader->AddRef(); }
    ~ProcessLoader() { loader->Release(); }
};

// Namespace-scope statics: both loaders exist before any context registers them and outlive every
// registration.
ProcessLoader<ResourceFontFileLoader> g_fileLoader;
ProcessLoader<ResourceFontCollectionLoader> g_collectionLoader;

// DirectWrite leaves a file it cannot read out of a collection without a word: say so once, when
// the path first appears, so that text drawn in a stand-in family has a reason in the log.
void ReportUnreadableFontFile(const std::wstring& path)
{
    // Without a factory nothing can be analysed, so the check is skipped rather than failing.
    if (!g_dwriteFactory)
        return;
    IDWriteFontFile* file = nullptr;
    BOOL supported = FALSE;
    DWRITE_FONT_FILE_TYPE fileType = DWRITE_FONT_FILE_TYPE_UNKNOWN;
    DWRITE_FONT_FACE_TYPE faceType = DWRITE_FONT_FACE_TYPE_UNKNOWN;
    UINT32 faceCount = 0;
    HRESULT hr = g_dwriteFactory->CreateFontFileReference(path.c_str(), nullptr, &file);
    // Analyze runs only when a reference was made; otherwise hr already holds the failure that is
    // reported below.
    if (SUCCEEDED(hr) && file)
        hr = file->Analyze(&supported, &fileType, &faceType, &faceCount);
    if (file)
        file->Release();
    // A file that analyses as unsupported, or as holding zero faces, is reported just like one
    // that cannot be opened.
    if (FAILED(hr) || !supported || faceCount == 0)
        Debug::LogError(L"Font file " + path + L" is missing or holds no font that can be read; its fonts are left out",
                        LogLevel::Warning);
}
}   // namespace

ResourceFontContext::~ResourceFontContext()
{
    ReleaseCollection();
}

void ResourceFontContext::ReleaseCollection()
{
    if (m_collection)
        m_collection->Release();
    m_collection = nullptr;
}

HRESULT ResourceFontContext::Initialize(IDWriteFactory* factory)
{
    // Only the first non-null factory is remembered and referenced; later factories are ignored
    // until ForgetFactory clears it.
    if (!g_dwriteFactory && factory)
    {
        g_dwriteFactory = factory;
        g_dwriteFactory->AddRef();
    }
    // Registration happens at most once per context; later calls return the cached result. This is
    // also what stops the CreateFontCollection below, which calls back into Initialize, from
    // recursing.
    if (m_registrationResult != kNotRegistered)
        return m_registrationResult;
    if (!g_dwriteFactory)
        return E_FAIL;

    HRESULT hr = E_FAIL;
    if (HasFileLoader() && HasCollectionLoader())
    {
        // Another context of the same shared factory may have registered them already.
        hr = g_dwriteFactory->RegisterFontFileLoader(GetFileLoader());
        // A loader already registered by another context counts as success, so each context can
        // register independently.
        if (hr == DWRITE_E_ALREADYREGISTERED)
            hr = S_OK;
        if (SUCCEEDED(hr))
            hr = g_dwriteFactory->RegisterFontCollectionLoader(GetCollectionLoader());
        if (hr == DWRITE_E_ALREADYREGISTERED)
            hr = S_OK;
    }
    m_registrationResult = hr;
    if (FAILED(hr))
        Debug::LogError("Could not register the font loaders with DirectWrite", LogLevel::Warning);

    // Fonts added before the factory existed get their collection here.
    if (!m_collection && !g_loadedFontFiles.empty())
        hr = CreateFontCollection();
    return hr;
}

HRESULT ResourceFontContext::AddFontFile(const std::wstring& path)
{
    return AddFontFiles({path});
}

HRESULT ResourceFontContext::AddFontFiles(const std::vector<std::wstring>& paths)
{
    if (paths.empty())
        return S_OK;
    // The collection is rebuilt when this context gains a font, whether or not
    // another context loaded that file before.
    bool changed = false;
    for (const std::wstring& path : paths)
    {
        int id = FindFontFile(path);
        if (id < 0)
        {
            // Entries are never removed, so the size gives a fresh id: the first path gets 110,
            // the second 111, and so on.
            id = kFirstFontId + static_cast<int>(g_loadedFontFiles.size());
            g_loadedFontFiles.emplace(id, path);
            // Runs only the first time a path is seen process-wide, so each unreadable path is
            // logged once.
            ReportUnreadableFontFile(path);
        }
        // insert reports false for an id this context already has, so repeated paths neither count
        // again nor trigger a rebuild.
        if (m_fontIds.insert(id).second)
        {
            ++m_fontIdCount;
            changed = true;
        }
    }
    // With no factory yet, the ids are kept and the collection is built later by Initialize or
    // GetFontCollection.
    if (!changed || !g_dwriteFactory)
        return S_OK;
    ReleaseCollection();
    return CreateFontCollection();
}

HRESULT ResourceFontContext::CreateFontCollection()
{
    if (!g_dwriteFactory)
    {
        Debug::LogError("No DirectWrite factory to build the font collection with", LogLevel::Warning);
        return E_FAIL;
    }
    // Returns at once when already registered; otherwise it registers first.
    HRESULT hr = Initialize(g_dwriteFactory);
    if (FAILED(hr) || FAILED(m_registrationResult))
        return FAILED(hr) ? hr : m_registrationResult;
    if (g_loadedFontFiles.empty())
        return E_FAIL;

    ReleaseCollection();
    // The key is the set's ids in ascending order, taking sizeof(int) bytes each; ids {110, 112}
    // give an 8-byte key.
    const std::vector<int> key(m_fontIds.begin(), m_fontIds.end());
    hr = g_dwriteFactory->CreateCustomFontCollection(GetCollectionLoader(), key.data(),
                                                     static_cast<UINT32>(key.size() * sizeof(int)), &m_collection);
    if (FAILED(hr))
    {
        // Cleared so that a failed build leaves GetFontCollection returning null and retrying on
        // the next call.
        m_collection = nullptr;
        Debug::LogError("Could not build the custom font collection", LogLevel::Warning);
    }
    return hr;
}

IDWriteFontCollection* ResourceFontContext::GetFontCollection()
{
    if (m_fontIds.empty())
        return nullptr;
    // The build's result is dropped; a failure shows as the null return.
    if (!m_collection)
        CreateFontCollection();
    return m_collection;
}

HRESULT ResourceFontContext::GetFontCollection(IDWriteFontCollection** collection)
{
    if (!collection)
        return E_POINTER;
    *collection = nullptr;
    // With no font files, the system collection is returned instead. The TRUE argument asks
    // DirectWrite to check for fonts installed since the last call.
    if (m_fontIds.empty())
        return g_dwriteFactory ? g_dwriteFactory->GetSystemFontCollection(collection, TRUE) : E_FAIL;
    IDWriteFontCollection* custom = GetFontCollection();
    if (!custom)
        return E_FAIL;
    // The caller receives its own reference and must release it; the context keeps its own
    // reference.
    custom->AddRef();
    *collection = custom;
    return S_OK;
}

int ResourceFontContext::FindFontFile(const std::wstring& path)
{
    // A linear search for an exact string match, so two spellings of one file get different ids.
    for (const auto& entry : g_loadedFontFiles)
        if (entry.second == path)
            return entry.first;
    return -1;
}

ResourceFontFileLoader* ResourceFontContext::GetFileLoader()
{
    return g_fileLoader.loader;
}

ResourceFontCollectionLoader* ResourceFontContext::GetCollectionLoader()
{
    return g_collectionLoader.loader;
}

bool ResourceFontContext::HasFileLoader()
{
    return g_fileLoader.loader != nullptr;
}

bool ResourceFontContext::HasCollectionLoader()
{
    return g_collectionLoader.loader != nullptr;
}

const std::map<int, std::wstring>& ResourceFontContext::GetLoadedFontFiles()
{
    return g_loadedFontFiles;
}

void ResourceFontContext::ForgetFactory()
{
    if (!g_dwriteFactory)
        return;
    // The loaders are unregistered before the factory reference is dropped, while the factory is
    // still valid. The loaders themselves survive through the process reference.
    g_dwriteFactory->UnregisterFontCollectionLoader(GetCollectionLoader());
    g_dwriteFactory->UnregisterFontFileLoader(GetFileLoader());
    g_dwriteFactory->Release();
    g_dwriteFactory = nullptr;
}
