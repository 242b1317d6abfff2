/*
 * Tests Material's defaults and its stage-masked texture and sampler lists, its binding to the
 * shared device's context, and MaterialManager's name lookup. Stage masks are bit sets: 1 selects
 * the vertex list and 16 the pixel list, as the binding tests confirm by reading back the
 * context's vertex and pixel shader resources. The MaterialBinding fixture creates three 4 by 4
 * textures and clears the context, and PixelView and VertexView read back one register.
 * MaterialManager matches names exactly, including case, and keeps the first material stored under
 * a name.
 */
#include <gtest/gtest.h>

#include "graphics/D3DClass.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/Texture.h"
#include "tests/support/ApplicationDevice.h"

namespace
{
class MaterialBinding : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_d3d = InitApplicationDevice();
        ASSERT_NE(m_d3d, nullptr);
        m_context = m_d3d->GetDeviceContext();
        for (int i = 0; i < 3; ++i)
        {
            D3D11_TEXTURE2D_DESC desc{};
            desc.Width = desc.Height = 4;
            desc.MipLevels = desc.ArraySize = 1;
            desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
            desc.SampleDesc = {1, 0};
            desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
            m_textures[i] = Texture::Create(desc, L"MaterialTexture" + std::to_wstring(i));
        }
        // Clearing after the textures are created means each test starts with empty shader
        // resource registers.
        m_context->ClearState();
    }

    ID3D11ShaderResourceView* PixelView(UINT slot)
    {
        ID3D11ShaderResourceView* view = nullptr;
        m_context->PSGetShaderResources(slot, 1, &view);
        // The getter adds a reference, which is released at once; the returned pointer is kept
        // only for comparison while the texture holds its own reference.
        if (view)
            view->Release();
        return view;
    }

    ID3D11ShaderResourceView* VertexView(UINT slot)
    {
        ID3D11ShaderResourceView* view = nullptr;
        m_context->VSGetShaderResources(slot, 1, &view);
        if (view)
            view->Release();
        return view;
    }

    D3DClass* m_d3d = nullptr;
    ID3D11DeviceContext1* m_context = nullptr;
    Texture* m_textures[3] = {};
};
}   // namespace

TEST(Material, Defaults)
{
    Material material;
    EXPECT_EQ(material.GetColor().x, 1.0f);
    EXPECT_EQ(material.GetColor().w, 1.0f);
    EXPECT_EQ(material.GetShadingParameters().x, 0.75f);
    EXPECT_EQ(material.GetShadingParameters().y, 0.3f);
    EXPECT_EQ(material.GetShadingParameters().z, 5.0f);
    EXPECT_TRUE(material.GetRenderPasses().empty());
    for (uint32_t stage : {1u, 2u, 4u, 8u, 16u})
    {
        EXPECT_TRUE(material.GetTextures(stage).empty());
        EXPECT_TRUE(material.GetSamplers(stage).empty());
    }
}

TEST(Material, StageListsFollowTheMask)
{
    Material material;
    Texture a, b;
    // 17 is 1 | 16, so the texture enters both the vertex and the pixel list.
    material.AddTexture(17, &a);
    EXPECT_EQ(material.GetTextures(1), std::vector<Texture*>{&a});
    EXPECT_EQ(material.GetTextures(16), std::vector<Texture*>{&a});
    EXPECT_TRUE(material.GetTextures(2).empty());
    EXPECT_TRUE(material.GetTextures(8).empty());

    // SetTextures replaces only the list its mask names, here the vertex list, leaving the pixel
    // list as {&a}.
    material.SetTextures(1, {&b, &a});
    // Vertex and pixel together answer with the vertex list.
    EXPECT_EQ(material.GetTextures(17), (std::vector<Texture*>{&b, &a}));
    EXPECT_EQ(material.GetTextures(16), std::vector<Texture*>{&a});

    // SetTexture adds to the pixel list, yet ClearTextures then empties both lists.
    material.SetTexture(&b, 2);
    material.ClearTextures();
    EXPECT_TRUE(material.GetTextures(1).empty());
    EXPECT_TRUE(material.GetTextures(16).empty());
}

TEST(Material, SetTexturePadsThePixelListWithNulls)
{
    Material material;
    Texture a;
    material.SetTexture(&a, 2);
    // Index 2 on an empty pixel list grows it to three entries and fills entries 0 and 1 with
    // nullptr.
    EXPECT_EQ(material.GetTextures(16), (std::vector<Texture*>{nullptr, nullptr, &a}));
}

TEST_F(MaterialBinding, NewMaterialBindsNothing)
{
    // Register 0 is filled beforehand so the test can see that an empty material leaves it
    // untouched; mask 31 covers the five bits 1, 2, 4, 8 and 16.
    m_d3d->SetPixelShaderResources({m_textures[0]}, 0);
    Material material;
    material.BindTextures(31);
    material.BindSamplers(31);
    EXPECT_EQ(PixelView(0), *m_textures[0]->shaderResourceView);
}

TEST_F(MaterialBinding, GapsBindOnlyTheTextureRegister)
{
    m_d3d->SetPixelShaderResources({m_textures[0], m_textures[1]}, 0);
    Material material;
    material.SetTexture(m_textures[2], 2);
    material.BindTextures(16);
    // Leading nulls leave registers 0 and 1 as they were.
    EXPECT_EQ(PixelView(0), *m_textures[0]->shaderResourceView);
    EXPECT_EQ(PixelView(1), *m_textures[1]->shaderResourceView);
    EXPECT_EQ(PixelView(2), *m_textures[2]->shaderResourceView);
}

TEST_F(MaterialBinding, BindsEachStageInTheMaskOnly)
{
    Material material;
    material.AddTexture(17, m_textures[0]);
    material.AddTexture(16, m_textures[1]);
    material.BindTextures(16);
    // Binding mask 16 alone leaves vertex register 0 empty, although the vertex list holds
    // m_textures[0].
    EXPECT_EQ(VertexView(0), nullptr);
    EXPECT_EQ(PixelView(0), *m_textures[0]->shaderResourceView);
    EXPECT_EQ(PixelView(1), *m_textures[1]->shaderResourceView);
    material.BindTextures(1);
    EXPECT_EQ(VertexView(0), *m_textures[0]->shaderResourceView);

    // Mask 17 clears this texture's register in both stages but leaves the other pixel register
    // bound.
    material.UnbindTexture(17, m_textures[0]);
    EXPECT_EQ(VertexView(0), nullptr);
    EXPECT_EQ(PixelView(0), nullptr);
    EXPECT_EQ(PixelView(1), *m_textures[1]->shaderResourceView);
}

TEST_F(MaterialBinding, UnbindTexturesByIndexIgnoresIndicesOutsideTheLists)
{
    Material material;
    material.AddTexture(16, m_textures[0]);
    material.AddTexture(16, m_textures[1]);
    material.BindTextures(16);
    // Only index 1 lies inside the two-entry pixel list, and it clears pixel register 1; the 7s
    // fall outside every list and change nothing.
    material.UnbindTextures(31, 7, 7, 7, 7, 1);
    EXPECT_EQ(PixelView(0), *m_textures[0]->shaderResourceView);
    EXPECT_EQ(PixelView(1), nullptr);
}

TEST_F(MaterialBinding, SamplersBindToThePixelStage)
{
    D3D11_SAMPLER_DESC desc{};
    desc.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
    desc.AddressU = desc.AddressV = desc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    desc.MaxLOD = D3D11_FLOAT32_MAX;
    ID3D11SamplerState** sampler = m_d3d->GetSamplerState(desc);
    Material material;
    material.AddSampler(sampler);
    // AddSampler takes no mask, and the sampler lands in the pixel list, read here with mask 16.
    EXPECT_EQ(material.GetSamplers(16).size(), 1u);
    material.BindSamplers(16);
    ID3D11SamplerState* bound = nullptr;
    m_context->PSGetSamplers(0, 1, &bound);
    EXPECT_EQ(bound, *sampler);
    // PSGetSamplers added a reference, released after the comparison.
    if (bound)
        bound->Release();
}

TEST(MaterialManager, MissingNameStoresDefaultMaterialOnce)
{
    Material* created = MaterialManager::Instance()->Get(L"FreshMaterial");
    EXPECT_EQ(created->GetShadingParameters().z, 5.0f);
    EXPECT_EQ(MaterialManager::Instance()->Get(L"FreshMaterial"), created);
    EXPECT_NE(MaterialManager::Instance()->Get(L"freshmaterial"), created);
}

namespace
{
// Overriding GetRenderPasses lets the test tell whether the manager stored this derived object or
// a plain Material copy.
class NamedPassMaterial : public Material
{
public:
    std::vector<std::wstring> GetRenderPasses() override { return {L"SpecialPass"}; }
};
}   // namespace

TEST(MaterialManager, AddKeepsAPlainMaterialCopyAndTheFirstEntry)
{
    NamedPassMaterial derived;
    derived.SetColor(1, 0, 0, 1);
    Material* stored = MaterialManager::Instance()->Add(L"Derived", derived);
    // The stored entry is a separate Material with derived's red colour (y is 0) but the base,
    // empty render-pass list, so the override did not carry over.
    EXPECT_NE(stored, &derived);
    EXPECT_EQ(stored->GetColor().y, 0.0f);
    EXPECT_TRUE(stored->GetRenderPasses().empty());

    Material other;
    other.SetColor(0, 0, 1, 1);
    // A second Add under the same name returns the first entry unchanged; other's blue is not
    // copied in, so z stays 0.
    EXPECT_EQ(MaterialManager::Instance()->Add(L"Derived", other), stored);
    EXPECT_EQ(stored->GetColor().z, 0.0f);
    EXPECT_EQ(MaterialManager::Instance()->Get(L"Derived"), stored);
}
