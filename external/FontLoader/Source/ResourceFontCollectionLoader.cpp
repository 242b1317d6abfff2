/*
 * Implements a DirectWrite font collection loader as a reference-counted COM object. DirectWrite
 * calls CreateEnumeratorFromKey with the key the collection was created from; the key is read as
 * an array of four-byte ints that initialize a ResourceFontFileEnumerator, which is handed back
 * with one reference.
 */
#include "external/FontLoader/Source/ResourceFontCollectionLoader.h"

#include <new>

#include "external/FontLoader/Source/ResourceFontFileEnumerator.h"

HRESULT STDMETHODCALLTYPE ResourceFontCollectionLoader::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    // Both interfaces share one pointer, and each successful query adds a reference as COM
    // requires.
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDWriteFontCollectionLoader))
    {
        *object = static_cast<IDWriteFontCollectionLoader*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE ResourceFontCollectionLoader::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&m_refCount));
}

ULONG STDMETHODCALLTYPE ResourceFontCollectionLoader::Release()
{
    const LONG count = InterlockedDecrement(&m_refCount);
    // The local result of the decrement is returned because, after delete, the member no longer
    // exists.
    if (count == 0)
        delete this;
    return static_cast<ULONG>(count);
}

HRESULT STDMETHODCALLTYPE ResourceFontCollectionLoader::CreateEnumeratorFromKey(IDWriteFactory* factory,
                                                                                const void* key, UINT32 keySize,
                                                                                IDWriteFontFileEnumerator** enumerator)
{
    if (!enumerator)
        return E_POINTER;
    *enumerator = nullptr;
    // The key must hold whole four-byte values: 12 bytes gives 3 entries and 10 bytes is rejected;
    // an empty key may be null and is passed on as zero entries.
    if (keySize % 4 != 0 || (keySize > 0 && !key))
        return E_INVALIDARG;

    auto* created = new (std::nothrow) ResourceFontFileEnumerator(factory);
    if (!created)
        return E_OUTOFMEMORY;
    // Owned through its reference count from here on.
    created->AddRef();
    if (!created->Initialize(static_cast<const int*>(key), keySize / 4))
    {
        // Release drops the only reference and deletes the enumerator; a failed Initialize is
        // reported as out of memory.
        created->Release();
        return E_OUTOFMEMORY;
    }
    *enumerator = created;
    return S_OK;
}
