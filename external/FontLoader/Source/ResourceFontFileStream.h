#pragma once

#include <cstdint>

#include <dwrite.h>

// A read-only DirectWrite stream over font bytes held elsewhere (a font
// resource of the module); the bytes must outlive the stream.
class ResourceFontFileStream : public IDWriteFontFileStream
{
public:
    ResourceFontFileStream(const void* data, UINT32 size);

    // Stream over the module's font resource of that number; null when the module has none.
    static ResourceFontFileStream* FromResource(uint16_t resourceId);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // E_FAIL (null outputs) when the fragment reaches past the data.
    HRESULT STDMETHODCALLTYPE ReadFileFragment(const void** fragmentStart, UINT64 fileOffset, UINT64 fragmentSize,
                                               void** fragmentContext) override;
    void STDMETHODCALLTYPE ReleaseFileFragment(void* fragmentContext) override;
    HRESULT STDMETHODCALLTYPE GetFileSize(UINT64* fileSize) override;
    HRESULT STDMETHODCALLTYPE GetLastWriteTime(UINT64* lastWriteTime) override;

    bool HasData() const { return m_data != nullptr; }

private:
    virtual ~ResourceFontFileStream() = default;

    volatile LONG m_refCount = 0;
    const void* m_data = nullptr;
    UINT32 m_size = 0;
};
