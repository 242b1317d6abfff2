/*
 * Serves font streams for DirectWrite from font resources compiled into the module.
 * CreateStreamFromKey reads a 4-byte key as a resource number, asks ResourceFontFileStream for a
 * stream over that resource, and returns it holding one reference. The loader is deleted by its
 * last Release.
 */
#include "external/FontLoader/Source/ResourceFontFileLoader.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "external/FontLoader/Source/ResourceFontFileStream.h"

HRESULT STDMETHODCALLTYPE ResourceFontFileLoader::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDWriteFontFileLoader))
    {
        *object = static_cast<IDWriteFontFileLoader*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE ResourceFontFileLoader::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&m_refCount));
}

ULONG STDMETHODCALLTYPE ResourceFontFileLoader::Release()
{
    const LONG count = InterlockedDecrement(&m_refCount);
    if (count == 0)
        delete this;
    return static_cast<ULONG>(count);
}

HRESULT STDMETHODCALLTYPE ResourceFontFileLoader::CreateStreamFromKey(const void* key, UINT32 keySize,
                                                                      IDWriteFontFileStream** stream)
{
    if (!stream)
        return E_POINTER;
    *stream = nullptr;
    // Any key other than exactly 4 bytes is rejected before it is read.
    if (!key || keySize != 4)
        return E_INVALIDARG;
    uint32_t resourceId = 0;
    // memcpy reads the key without assuming it is aligned for a uint32_t.
    std::memcpy(&resourceId, key, 4);

    // Resource numbers are 16-bit, so the high half of the key is dropped: key 110 names resource
    // 110.
    ResourceFontFileStream* created = ResourceFontFileStream::FromResource(static_cast<uint16_t>(resourceId));
    if (!created)
        return E_FAIL;
    // A new stream starts at count zero; this AddRef is the caller's reference.
    created->AddRef();
    *stream = created;
    return S_OK;
}
