#pragma once

#include <dwrite.h>

// Turns a collection key (an array of 32-bit font-file ids) into an
// enumerator over those font files.
class ResourceFontCollectionLoader : public IDWriteFontCollectionLoader
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // E_INVALIDARG for a key size that is not a multiple of 4.
    HRESULT STDMETHODCALLTYPE CreateEnumeratorFromKey(IDWriteFactory* factory, const void* key, UINT32 keySize,
                                                      IDWriteFontFileEnumerator** enumerator) override;

private:
    // Deleted by its last Release only.
    virtual ~ResourceFontCollectionLoader() = default;

    volatile LONG m_refCount = 0;
};
