#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <d2d1.h>
#include <d3d11_1.h>
#include <dwrite.h>

class ResourceFontContext;
class Texture;
class TextFormat;

// Where a GUI element sits: mode 1 gives x and y as fractions of the target's
// size, any other mode layout units; width and height are layout units, 0 or
// less reaching to the target's edge. A layout unit is a target pixel times the
// scale the layer's drawing began with (BeginLayerDraw).
struct TextPlacement
{
    int mode = 0;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// The text half of D3DClass: Direct2D and DirectWrite factories, the font-file
// context, DirectWrite formats cached under TextFormat ids, one Direct2D target
// per GUI layer over its texture's DXGI surface and solid brushes cached per
// layer and colour.
class TextRenderer
{
public:
    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Factories and font context; false after a level-2 log line.
    bool Init();
    // Releases layer targets and brushes, unregisters the font loaders, deletes
    // the font context and releases the factories.
    void Shutdown();

    // Makes the layer's Direct2D target once; level-2 log line on failure.
    void CreateLayerRenderTarget(uint64_t layerId, const Texture& layerTexture);
    // Drops the layer's target and the brushes made on it, then makes it again.
    void RecreateLayerRenderTarget(uint64_t layerId, const Texture& layerTexture);
    // Starts the layer's drawing with everything scaled by `scale` (target pixels per layout unit):
    // positions, widths and type sizes alike.
    void BeginLayerDraw(uint64_t layerId, float scale = 1.0f);
    // Result of EndDraw; S_OK for a layer without target.
    HRESULT EndLayerDraw(uint64_t layerId);

    // The layer's brush of exactly this colour, made on first use; null without a layer target.
    ID2D1SolidColorBrush* GetSolidBrush(uint64_t layerId, const D2D1_COLOR_F& colour);

    // Builds and caches the DirectWrite format; false (level-0 log line) when DirectWrite refuses it.
    // A family in neither the font files nor the installed fonts is drawn in an installed stand-in
    // (logged once per family); the handle keeps the family it asked for.
    bool CreateTextFormat(const TextFormat& format);
    // The cached format of the handle, or null when it was never built.
    IDWriteTextFormat* GetTextFormat(const TextFormat& format) const;
    void AddFontFile(const std::wstring& path);
    void AddFontFiles(const std::vector<std::wstring>& paths);

    // Draws between BeginLayerDraw and EndLayerDraw of the layer. Skipped when
    // the layer has no target or the handle's format was never built.
    void DrawText(uint64_t layerId, const std::wstring& text, const D2D1_COLOR_F& colour, const TextFormat& format,
                  const TextPlacement& placement);
    void DrawText(uint64_t layerId, const std::string& text, const D2D1_COLOR_F& colour, const TextFormat& format,
                  const TextPlacement& placement);

    // Layout rectangle of a label on a target of the given size, both in layout units.
    static D2D1_RECT_F LayoutRect(D2D1_SIZE_F targetSize, const TextPlacement& placement, int textAlignment);

    ID2D1Factory* GetD2DFactory() const { return m_d2dFactory; }
    IDWriteFactory* GetWriteFactory() const { return m_writeFactory; }
    ResourceFontContext* GetFontContext() const { return m_fontContext.get(); }
    ID2D1RenderTarget* GetLayerRenderTarget(uint64_t layerId) const;
    size_t GetBrushCount(uint64_t layerId) const;

private:
    struct BrushEntry
    {
        D2D1_COLOR_F colour;
        ID2D1SolidColorBrush* brush;
    };
    using BrushMap = std::unordered_multimap<uint64_t, BrushEntry>;

    void ReleaseLayerBrushes(uint64_t layerId);
    // The family a format is drawn in and the collection that holds it: the font files' collection
    // when it has the family, else the installed fonts with the family or a stand-in. False when
    // not even a stand-in is found.
    bool FindFamily(const std::wstring& family, std::wstring& drawnFamily, IDWriteFontCollection*& collection);

    IDWriteFactory* m_writeFactory = nullptr;
    ID2D1Factory* m_d2dFactory = nullptr;
    std::unique_ptr<ResourceFontContext> m_fontContext;
    std::unordered_map<uint64_t, IDWriteTextFormat*> m_textFormats;
    std::unordered_map<uint64_t, ID2D1RenderTarget*> m_layerTargets;
    std::unordered_map<uint64_t, BrushMap> m_layerBrushes;
    std::wstring m_wideScratch;
    // The installed fonts, asked for once a family is missing from the font files.
    IDWriteFontCollection* m_systemFonts = nullptr;
    std::set<std::wstring> m_reportedFamilies;
};
