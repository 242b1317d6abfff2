/*
 * Exposes a block of bytes as a read-only DirectWrite font-file stream. FromResource finds a
 * font-type resource of the process's executable and wraps its locked memory without copying.
 * ReadFileFragment returns pointers straight into that memory, so there is nothing per fragment to
 * release. The stream is deleted by its last Release.
 */
#include "external/FontLoader/Source/ResourceFontFileStream.h"

#include <windows.h>

ResourceFontFileStream::ResourceFontFileStream(const void* data, UINT32 size) : m_data(data), m_size(size) {}

ResourceFontFileStream* ResourceFontFileStream::FromResource(uint16_t resourceId)
{
    // A null module handle searches the executable that started the process.
    HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(resourceId), MAKEINTRESOURCEA(8) /* RT_FONT */);
    if (!resource)
        return nullptr;
    HGLOBAL loaded = LoadResource(nullptr, resource);
    // Locked resource memory stays mapped while the module is loaded and is never freed here.
    const void* data = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = SizeofResource(nullptr, resource);
    if (!data)
        return nullptr;
    return new ResourceFontFileStream(data, size);
}

HRESULT STDMETHODCALLTYPE ResourceFontFileStream::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDWriteFontFileStream))
    {
        *object = static_cast<IDWriteFontFileStream*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE ResourceFontFileStream::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&m_refCount));
}

ULONG STDMETHODCALLTYPE ResourceFontFileStream::Release()
{
    const LONG count = InterlockedDecrement(&m_refCount);
    if (count == 0)
        delete this;
    return static_cast<ULONG>(count);
}

HRESULT STDMETHODCALLTYPE ResourceFontFileStream::ReadFileFragment(const void** fragmentStart, UINT64 fileOffset,
                                                                   UINT64 fragmentSize, void** fragmentContext)
{
    // Written so that offset + size cannot overflow.
    if (m_size < fileOffset || m_size - fileOffset < fragmentSize)
    {
        if (fragmentStart)
            *fragmentStart = nullptr;
        if (fragmentContext)
            *fragmentContext = nullptr;
        return E_FAIL;
    }
    if (fragmentStart)
        *fragmentStart = static_cast<const uint8_t*>(m_data) + fileOffset;
    if (fragmentContext)
        *fragmentContext = nullptr;
    return S_OK;
}

// Fragments point into memory the stream does not own, so there is nothing to release.
void STDMETHODCALLTYPE ResourceFontFileStream::ReleaseFileFragment(void*) {}

HRESULT STDMETHODCALLTYPE ResourceFontFileStream::GetFileSize(UINT64* fileSize)
{
    if (!fileSize)
        return E_POINTER;
    *fileSize = m_size;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ResourceFontFileStream::GetLastWriteTime(UINT64* lastWriteTime)
{
    if (lastWriteTime)
        *lastWriteTime = 0;
    // No write time is kept; the output is zeroed and E_NOTIMPL is returned.
    return E_NOTIMPL;
}
