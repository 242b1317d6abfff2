#pragma once

#include <vector>

#include <dwrite.h>

// Hands DirectWrite the font files of a collection key: each id of the key is
// looked up among the loaded font files and referenced as a file on disk.
class ResourceFontFileEnumerator : public IDWriteFontFileEnumerator
{
public:
    // Keeps a reference to the factory.
    explicit ResourceFontFileEnumerator(IDWriteFactory* factory);

    // Copies the ids; false when the allocation fails.
    bool Initialize(const int* fontIds, size_t count);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // Files that cannot be referenced are skipped with a warning, so one
    // missing file does not cost the whole collection.
    HRESULT STDMETHODCALLTYPE MoveNext(BOOL* hasCurrentFile) override;
    HRESULT STDMETHODCALLTYPE GetCurrentFontFile(IDWriteFontFile** fontFile) override;

private:
    virtual ~ResourceFontFileEnumerator();

    volatile LONG m_refCount = 0;
    IDWriteFactory* m_factory = nullptr;
    IDWriteFontFile* m_currentFile = nullptr;
    std::vector<int> m_fontIds;
    size_t m_nextIndex = 0;
};
