#pragma once

#include <dwrite.h>

// Answers DirectWrite's requests for font files that are font resources of the
// module; the key is the resource number as a 4-byte integer.
class ResourceFontFileLoader : public IDWriteFontFileLoader
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE CreateStreamFromKey(const void* key, UINT32 keySize,
                                                  IDWriteFontFileStream** stream) override;

private:
    // Deleted by its last Release only.
    virtual ~ResourceFontFileLoader() = default;

    volatile LONG m_refCount = 0;
};
