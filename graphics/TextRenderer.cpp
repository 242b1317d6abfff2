#include "graphics/TextRenderer.h"

#include "core/Debug.h"
#include "external/FontLoader/Source/ResourceFontContext.h"
#include "graphics/DescriptionHash.h"
#include "graphics/DeviceSlots.h"
#include "graphics/TextFormat.h"
#include "graphics/Texture.h"

using DeviceSlots::SafeRelease;

namespace
{
constexpr int kAlignmentCentre = 2;

// Sans-serif families that stand in for a missing one, in the order they are tried.
const wchar_t* const kStandInFamilies[] = {L"Arial", L"Liberation Sans", L"Arimo", L"DejaVu Sans", L"Tahoma"};

// False for a null collection or a failed lookup, not only when the family is absent.
bool HasFamily(IDWriteFontCollection* collection, const std::wstring& family)
{
    UINT32 index = 0;
    BOOL exists = FALSE;
    return collection && SUCCEEDED(collection->FindFamilyName(family.c_str(), &index, &exists)) && exists;
}

std::wstring FirstFamilyName(IDWriteFontCollection* collection)
{
    std::wstring name;
    IDWriteFontFamily* family = nullptr;
    if (collection->GetFontFamilyCount() == 0 || FAILED(collection->GetFontFamily(0, &family)))
        return name;
    IDWriteLocalizedStrings* names = nullptr;
    UINT32 length = 0;
    if (SUCCEEDED(family->GetFamilyNames(&names)) && SUCCEEDED(names->GetStringLength(0, &length)))
    {
        // GetStringLength leaves out the terminator, so the buffer gets one extra char for
        // GetString and is trimmed back after; a failed read yields an empty name.
        name.resize(length + 1);
        if (FAILED(names->GetString(0, &name[0], length + 1)))
            length = 0;
        name.resize(length);
    }
    if (names)
        names->Release();
    family->Release();
    return name;
}
}   // namespace

TextRenderer::TextRenderer() = default;

TextRenderer::~TextRenderer()
{
    Shutdown();
}

bool TextRenderer::Init()
{
    HRESULT hr = D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr,
                                   reinterpret_cast<void**>(&m_d2dFactory));
    if (FAILED(hr))
    {
        m_d2dFactory = nullptr;
        Debug::LogError("Failed to create 2D Factory", LogLevel::Error);
        return false;
    }
    hr = DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                             reinterpret_cast<IUnknown**>(&m_writeFactory));
    if (FAILED(hr))
    {
        m_writeFactory = nullptr;
        Debug::LogError("Failed to create Write Factory", LogLevel::Error);
        return false;
    }
    // The font context comes only after both factories, since it is initialised with the
    // DirectWrite factory.
    m_fontContext = std::make_unique<ResourceFontContext>();
    m_fontContext->Initialize(m_writeFactory);
    return true;
}

// Brushes and targets go before the factory that made them; the maps are cleared, so a second
// call, such as the destructor's after an explicit Shutdown, finds nothing left in them.
void TextRenderer::Shutdown()
{
    for (auto& layer : m_layerTargets)
        SafeRelease(layer.second);
    m_layerTargets.clear();
    for (auto& layer : m_layerBrushes)
        for (auto& entry : layer.second)
            SafeRelease(entry.second.brush);
    m_layerBrushes.clear();

    if (m_fontContext)
    {
        ResourceFontContext::ForgetFactory();
        m_fontContext.reset();
    }
    SafeRelease(m_d2dFactory);
    for (auto& format : m_textFormats)
        SafeRelease(format.second);
    m_textFormats.clear();
    SafeRelease(m_systemFonts);
    SafeRelease(m_writeFactory);
}

void TextRenderer::CreateLayerRenderTarget(uint64_t layerId, const Texture& layerTexture)
{
    // A layer that already has a target keeps it; after its texture changes,
    // RecreateLayerRenderTarget must be used instead.
    auto existing = m_layerTargets.find(layerId);
    if (existing != m_layerTargets.end() && existing->second)
        return;
    if (!m_d2dFactory)
        return;

    ID3D11Resource* resource = layerTexture.resource ? *layerTexture.resource : nullptr;
    IDXGISurface1* surface = nullptr;
    if (!resource || FAILED(resource->QueryInterface(__uuidof(IDXGISurface1), reinterpret_cast<void**>(&surface))))
    {
        Debug::LogError("Failed to get DXGI Surface from render Target", LogLevel::Error);
        return;
    }

    // DXGI_FORMAT_UNKNOWN takes the surface's own format; at 96 DPI one device-independent unit is
    // one pixel, so only BeginLayerDraw's scale changes the mapping.
    const D2D1_RENDER_TARGET_PROPERTIES properties = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_DEFAULT, D2D1::PixelFormat(DXGI_FORMAT_UNKNOWN, D2D1_ALPHA_MODE_PREMULTIPLIED), 96.0f,
        96.0f, D2D1_RENDER_TARGET_USAGE_NONE, D2D1_FEATURE_LEVEL_DEFAULT);
    ID2D1RenderTarget* target = nullptr;
    const HRESULT hr = m_d2dFactory->CreateDxgiSurfaceRenderTarget(surface, &properties, &target);
    surface->Release();
    if (FAILED(hr) || !target)
    {
        Debug::LogError("Failed to create 2D Render target from dxgi surface.", LogLevel::Error);
        return;
    }
    m_layerTargets[layerId] = target;
}

void TextRenderer::RecreateLayerRenderTarget(uint64_t layerId, const Texture& layerTexture)
{
    auto existing = m_layerTargets.find(layerId);
    if (existing != m_layerTargets.end())
    {
        SafeRelease(existing->second);
        m_layerTargets.erase(existing);
    }
    // Brushes belong to the target that made them.
    ReleaseLayerBrushes(layerId);
    CreateLayerRenderTarget(layerId, layerTexture);
}

ID2D1RenderTarget* TextRenderer::GetLayerRenderTarget(uint64_t layerId) const
{
    auto it = m_layerTargets.find(layerId);
    return it == m_layerTargets.end() ? nullptr : it->second;
}

void TextRenderer::BeginLayerDraw(uint64_t layerId, float scale)
{
    ID2D1RenderTarget* target = GetLayerRenderTarget(layerId);
    if (!target)
        return;
    target->BeginDraw();
    // DrawText reads this transform back to size its layout area, so it must be set before any
    // text of the frame.
    target->SetTransform(D2D1::Matrix3x2F::Scale(scale, scale));
}

HRESULT TextRenderer::EndLayerDraw(uint64_t layerId)
{
    ID2D1RenderTarget* target = GetLayerRenderTarget(layerId);
    // No target means nothing was drawn, reported as S_OK; otherwise the caller gets EndDraw's
    // HRESULT unchanged.
    return target ? target->EndDraw(nullptr, nullptr) : S_OK;
}

void TextRenderer::ReleaseLayerBrushes(uint64_t layerId)
{
    auto layer = m_layerBrushes.find(layerId);
    if (layer == m_layerBrushes.end())
        return;
    for (auto& entry : layer->second)
        SafeRelease(entry.second.brush);
    m_layerBrushes.erase(layer);
}

ID2D1SolidColorBrush* TextRenderer::GetSolidBrush(uint64_t layerId, const D2D1_COLOR_F& colour)
{
    ID2D1RenderTarget* target = GetLayerRenderTarget(layerId);
    if (!target)
        return nullptr;
    // operator[] makes an empty brush map for a layer on first use; brushes then live until the
    // layer's target is recreated or Shutdown runs.
    BrushMap& brushes = m_layerBrushes[layerId];
    const uint64_t key = DescriptionHash::Hash(colour);
    // Hash equality alone is not trusted: colours sharing a hash sit side by side in the multimap
    // and are told apart by Equal.
    auto range = brushes.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        if (DescriptionHash::Equal(it->second.colour, colour))
            return it->second.brush;

    ID2D1SolidColorBrush* brush = nullptr;
    if (FAILED(target->CreateSolidColorBrush(colour, &brush)) || !brush)
        return nullptr;
    brushes.emplace(key, BrushEntry{colour, brush});
    return brush;
}

size_t TextRenderer::GetBrushCount(uint64_t layerId) const
{
    auto layer = m_layerBrushes.find(layerId);
    return layer == m_layerBrushes.end() ? 0 : layer->second.size();
}

bool TextRenderer::FindFamily(const std::wstring& family, std::wstring& drawnFamily, IDWriteFontCollection*& collection)
{
    drawnFamily = family;
    collection = m_fontContext ? m_fontContext->GetFontCollection() : nullptr;
    if (HasFamily(collection, family))
        return true;
    // The system collection is fetched once, without checking for newly installed fonts, and kept
    // until Shutdown.
    if (!m_systemFonts && FAILED(m_writeFactory->GetSystemFontCollection(&m_systemFonts, FALSE)))
        m_systemFonts = nullptr;
    IDWriteFontCollection* system = m_systemFonts;
    if (!system)
        return false;
    collection = system;
    if (HasFamily(system, family))
        return true;
    drawnFamily.clear();
    for (const wchar_t* standIn : kStandInFamilies)
    {
        if (HasFamily(system, standIn))
        {
            drawnFamily = standIn;
            break;
        }
    }
    if (drawnFamily.empty())
        drawnFamily = FirstFamilyName(system);
    if (drawnFamily.empty())
        return false;
    // Each missing family is reported once per renderer, however many formats ask for it; asking
    // twice for a missing family, with Arial absent and Liberation Sans installed, logs one line
    // and draws both in Liberation Sans.
    if (m_reportedFamilies.insert(family).second)
    {
        const bool fromFontFile = m_fontContext && !m_fontContext->GetFontIds().empty();
        Debug::Log(L"Font family " + family + (fromFontFile ? L" is in none of the font files and" : L" is") +
                   L" not installed; its text is drawn in " + drawnFamily + L" instead.");
    }
    return true;
}

bool TextRenderer::CreateTextFormat(const TextFormat& format)
{
    if (!m_writeFactory)
        return false;
    // DirectWrite draws nothing in a family it cannot find (Wine ships no Arial; a game font file
    // may be missing or damaged): such text is drawn in an installed family instead.
    std::wstring family;
    IDWriteFontCollection* collection = nullptr;
    // On failure the requested name goes unchanged to DirectWrite with the font-file collection,
    // which may be null, in which case DirectWrite uses the system collection.
    if (!FindFamily(format.fontFamily, family, collection))
    {
        family = format.fontFamily;
        collection = m_fontContext ? m_fontContext->GetFontCollection() : nullptr;
    }
    IDWriteTextFormat* created = nullptr;
    const HRESULT hr =
        m_writeFactory->CreateTextFormat(family.c_str(), collection, static_cast<DWRITE_FONT_WEIGHT>(format.weight),
                                         static_cast<DWRITE_FONT_STYLE>(format.style),
                                         static_cast<DWRITE_FONT_STRETCH>(format.stretch), format.size, L"", &created);
    if (FAILED(hr) || !created)
    {
        Debug::LogError("Failed to create Text Format", LogLevel::Message);
        return false;
    }
    created->SetTextAlignment(static_cast<DWRITE_TEXT_ALIGNMENT>(format.textAlignment));
    created->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_NEAR);

    // Formats are keyed by handle id: building the same handle again releases the old format and
    // stores the new one.
    IDWriteTextFormat*& entry = m_textFormats[format.id];
    SafeRelease(entry);
    entry = created;
    return true;
}

IDWriteTextFormat* TextRenderer::GetTextFormat(const TextFormat& format) const
{
    auto it = m_textFormats.find(format.id);
    return it == m_textFormats.end() ? nullptr : it->second;
}

void TextRenderer::AddFontFile(const std::wstring& path)
{
    if (m_fontContext)
        m_fontContext->AddFontFile(path);
}

void TextRenderer::AddFontFiles(const std::vector<std::wstring>& paths)
{
    if (m_fontContext)
        m_fontContext->AddFontFiles(paths);
}

D2D1_RECT_F TextRenderer::LayoutRect(D2D1_SIZE_F target, const TextPlacement& p, int textAlignment)
{
    // Centring applies only with a positive width and centre alignment, making the rect width wide
    // around x. Target 800×600, mode 1, x 0.5, y 0.1, width 200: left 300, right 500, top 60,
    // bottom 600 since height is 0.
    const bool centred = p.width > 0.0f && textAlignment == kAlignmentCentre;
    // Mode 1 places by fractions of the target; width and height stay in layout units.
    const float x = p.mode == 1 ? target.width * p.x : p.x;
    const float y = p.mode == 1 ? target.height * p.y : p.y;
    D2D1_RECT_F rect;
    rect.left = centred ? x - p.width / 2.0f : x;
    // Without centring, a zero or negative width stretches the rect to the target's right edge, as
    // a zero height does to its bottom.
    rect.right = centred ? x + p.width / 2.0f : (p.width > 0.0f ? x + p.width : target.width);
    rect.top = y;
    rect.bottom = p.height > 0.0f ? y + p.height : target.height;
    return rect;
}

void TextRenderer::DrawText(uint64_t layerId, const std::wstring& text, const D2D1_COLOR_F& colour,
                            const TextFormat& format, const TextPlacement& placement)
{
    ID2D1RenderTarget* target = GetLayerRenderTarget(layerId);
    IDWriteTextFormat* textFormat = GetTextFormat(format);
    if (!target || !textFormat)
        return;
    ID2D1SolidColorBrush* brush = GetSolidBrush(layerId, colour);
    if (!brush)
        return;
    // The layer's scale is the transform its drawing began with: the target's size in layout units
    // is its pixel size divided by it.
    D2D1_MATRIX_3X2_F transform;
    target->GetTransform(&transform);
    D2D1_SIZE_F size = target->GetSize();
    // A target 1600 units wide drawn at scale 2 gives a layout width of 800; a non-positive scale
    // leaves the size as it is.
    if (transform._11 > 0.0f && transform._22 > 0.0f)
        size = D2D1::SizeF(size.width / transform._11, size.height / transform._22);
    const D2D1_RECT_F rect = LayoutRect(size, placement, format.textAlignment);
    target->DrawText(text.c_str(), static_cast<UINT32>(text.size()), textFormat, rect, brush,
                     D2D1_DRAW_TEXT_OPTIONS_NONE, DWRITE_MEASURING_MODE_NATURAL);
}

void TextRenderer::DrawText(uint64_t layerId, const std::string& text, const D2D1_COLOR_F& colour,
                            const TextFormat& format, const TextPlacement& placement)
{
    // Widened into a reused buffer: labels redraw every frame.
    m_wideScratch.resize(text.size());
    // One wchar_t per byte through signed char, with no multi-byte decoding; ASCII keeps its code
    // points.
    for (size_t i = 0; i < text.size(); ++i)
        m_wideScratch[i] = static_cast<wchar_t>(static_cast<signed char>(text[i]));
    DrawText(layerId, m_wideScratch, colour, format, placement);
}
