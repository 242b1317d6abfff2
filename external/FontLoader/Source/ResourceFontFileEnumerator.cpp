/*
 * Walks a collection key's font ids in order and hands DirectWrite one font-file reference at a
 * time. The ids are copied by Initialize. Each MoveNext releases the previous file, then looks ids
 * up in the process-wide path table and creates a file reference from the path with the factory,
 * skipping ids and paths that fail. GetCurrentFontFile then hands out an extra reference to the
 * current file. The enumerator holds a factory reference for its whole life and is deleted by its
 * last Release.
 */
#include "external/FontLoader/Source/ResourceFontFileEnumerator.h"

#include <new>

#include "core/Debug.h"
#include "external/FontLoader/Source/ResourceFontContext.h"

ResourceFontFileEnumerator::ResourceFontFileEnumerator(IDWriteFactory* factory) : m_factory(factory)
{
    if (m_factory)
        m_factory->AddRef();
}

ResourceFontFileEnumerator::~ResourceFontFileEnumerator()
{
    if (m_currentFile)
        m_currentFile->Release();
    if (m_factory)
        m_factory->Release();
}

bool ResourceFontFileEnumerator::Initialize(const int* fontIds, size_t count)
{
    try
    {
        // The ids are copied because the key memory belongs to DirectWrite and need not outlive
        // the call.
        m_fontIds.assign(fontIds, fontIds + count);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

HRESULT STDMETHODCALLTYPE ResourceFontFileEnumerator::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDWriteFontFileEnumerator))
    {
        *object = static_cast<IDWriteFontFileEnumerator*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE ResourceFontFileEnumerator::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&m_refCount));
}

ULONG STDMETHODCALLTYPE ResourceFontFileEnumerator::Release()
{
    const LONG count = InterlockedDecrement(&m_refCount);
    if (count == 0)
        delete this;
    return static_cast<ULONG>(count);
}

HRESULT STDMETHODCALLTYPE ResourceFontFileEnumerator::MoveNext(BOOL* hasCurrentFile)
{
    if (!hasCurrentFile)
        return E_POINTER;
    *hasCurrentFile = FALSE;
    // The reference to the previous file is dropped before moving on, so at most one file is held
    // at a time.
    if (m_currentFile)
    {
        m_currentFile->Release();
        m_currentFile = nullptr;
    }
    if (!m_factory)
        return E_FAIL;

    const auto& files = ResourceFontContext::GetLoadedFontFiles();
    // m_nextIndex only grows, so after the last id every later call reports FALSE with S_OK, which
    // is how the end is signalled.
    while (m_nextIndex < m_fontIds.size())
    {
        const int id = m_fontIds[m_nextIndex++];
        auto it = files.find(id);
        if (it == files.end())
        {
            Debug::LogError("Unknown font file id " + std::to_string(id), LogLevel::Warning);
            // An id with no path is skipped rather than ending the enumeration early.
            continue;
        }
        const HRESULT hr = m_factory->CreateFontFileReference(it->second.c_str(), nullptr, &m_currentFile);
        if (SUCCEEDED(hr) && m_currentFile)
        {
            *hasCurrentFile = TRUE;
            return S_OK;
        }
        // Cleared because the failed call may have written the out parameter.
        m_currentFile = nullptr;
        Debug::LogError(L"Could not reference font file: " + it->second, LogLevel::Warning);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ResourceFontFileEnumerator::GetCurrentFontFile(IDWriteFontFile** fontFile)
{
    if (!fontFile)
        return E_POINTER;
    *fontFile = m_currentFile;
    if (!m_currentFile)
        return E_FAIL;
    // The caller owns the returned reference; the enumerator keeps its own until the next MoveNext
    // or destruction.
    m_currentFile->AddRef();
    return S_OK;
}
