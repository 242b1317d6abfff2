#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <d3d11_1.h>

#include "graphics/IAssignedToRenderpass.h"
#include "platform/math/XMath.h"

class Texture;

// Which textures and samplers each shader stage sees when something is drawn with this material,
// plus a colour and three shading constants for the per-object constant buffers. Stages are
// chosen by the shared stage flags (vertex 1, hull 2, domain 4, geometry 8, pixel 16); a list's
// position is the shader register. The material owns neither textures (the TextureManager does)
// nor samplers (D3DClass does).
class Material : public IAssignedToRenderpass
{
public:
    enum StageFlag : uint32_t
    {
        VertexStage = 1,
        HullStage = 2,
        DomainStage = 4,
        GeometryStage = 8,
        PixelStage = 16,
    };

    Material();
    // The material itself names no render passes.
    std::vector<std::wstring> GetRenderPasses() override;
    ~Material() override = default;

    // Appends the texture to the list of every stage in the mask.
    void AddTexture(uint32_t stageMask, Texture* texture);
    // Replaces the list of every stage in the mask with a copy of the given one.
    void SetTextures(uint32_t stageMask, const std::vector<Texture*>& textures);
    // Puts the texture into the pixel list at the slot, padding with nulls.
    void SetTexture(Texture* texture, uint32_t slot);
    void AddSampler(ID3D11SamplerState** sampler);
    void SetSamplers(uint32_t stageMask, const std::vector<ID3D11SamplerState**>& samplers);
    void ClearTextures();
    void ClearSamplers();
    // The list of the first of vertex, hull, domain, geometry in the flags, else the pixel list.
    const std::vector<Texture*>& GetTextures(uint32_t stageFlags) const;
    const std::vector<ID3D11SamplerState**>& GetSamplers(uint32_t stageFlags) const;

    // Binds the non-empty lists of the stages in the mask, vertex to pixel; stages with empty
    // lists keep what they had.
    void BindTextures(uint32_t stageMask);
    void BindSamplers(uint32_t stageMask);
    // Removes the texture's view from every stage in the mask.
    void UnbindTexture(uint32_t stageMask, const Texture* texture);
    // For each stage in the mask, removes the texture at that stage's index (VS, HS, DS, GS, PS);
    // an index outside the stage's list removes nothing.
    void UnbindTextures(uint32_t stageMask, uint32_t vsIndex, uint32_t hsIndex, uint32_t dsIndex, uint32_t gsIndex,
                        uint32_t psIndex);

    void SetColor(const DirectX::XMFLOAT4& color) { m_color = color; }
    void SetColor(float r, float g, float b, float a) { m_color = DirectX::XMFLOAT4(r, g, b, a); }
    const DirectX::XMFLOAT4& GetColor() const { return m_color; }
    void SetShadingParameters(float first, float second, float third);
    const DirectX::XMFLOAT3& GetShadingParameters() const { return m_shadingParameters; }

private:
    static constexpr size_t kStageCount = 5;
    static size_t FirstStage(uint32_t stageFlags);

    std::array<std::vector<Texture*>, kStageCount> m_textures;
    std::array<std::vector<ID3D11SamplerState**>, kStageCount> m_samplers;
    DirectX::XMFLOAT4 m_color;
    DirectX::XMFLOAT3 m_shadingParameters;
};
