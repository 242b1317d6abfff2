/*
 * Tests the Geometry base class and its shapes in two groups: bookkeeping that needs no device,
 * and buffer creation and drawing on the shared application device. As the tests show, a Geometry
 * enters the list returned by LiveGeometries when constructed and leaves it when destroyed, and
 * DeleteAll deletes whatever remains. CountedGeometry and g_destroyed count destructor runs. The
 * device tests check counts, strides and that equal shape data reuses the same buffer slots.
 * Through small shaders compiled from kMeshShader, they also check where a quad and a full-screen
 * quad actually draw in a 16 by 16 target.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/CubeGeometry.h"
#include "graphics/D3DClass.h"
#include "graphics/EmptyGeometry.h"
#include "graphics/FullScreenQuad.h"
#include "graphics/QuadGeometry.h"
#include "graphics/SphereGeometry.h"
#include "graphics/Texture.h"
#include "tests/support/ApplicationDevice.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/GpuReadback.h"

namespace
{
// Persists across tests, so the one test that reads it resets it to zero first.
int g_destroyed = 0;

class CountedGeometry : public Geometry
{
public:
    // The override keyword means Geometry's destructor is virtual, so deleting through a Geometry*
    // runs this count and then the base destructor, which drops the entry from the live list.
    ~CountedGeometry() override { ++g_destroyed; }
};

// Linear search of the live list; true only while the geometry has not yet been destroyed.
bool IsLive(const Geometry* geometry)
{
    const std::vector<Geometry*>& live = Geometry::LiveGeometries();
    return std::find(live.begin(), live.end(), geometry) != live.end();
}
}   // namespace

TEST(Geometry, FreshGeometryIsAnEmptyTriangleStrip)
{
    Geometry geometry;
    EXPECT_EQ(geometry.GetTopology(), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    EXPECT_EQ(geometry.GetVertexCount(), 0u);
    EXPECT_EQ(geometry.GetIndexCount(), 0u);
    EXPECT_EQ(geometry.GetIndexBuffer(), nullptr);
    EXPECT_TRUE(geometry.GetVertexBuffers().empty());
    EXPECT_TRUE(IsLive(&geometry));
}

TEST(Geometry, DeletingFromTheMiddleMovesTheLastEntryIntoItsPlace)
{
    std::vector<Geometry*>& live = Geometry::LiveGeometries();
    const size_t before = live.size();
    Geometry* a = new CountedGeometry();
    Geometry* b = new CountedGeometry();
    Geometry* c = new CountedGeometry();
    ASSERT_EQ(live.size(), before + 3);
    delete a;
    ASSERT_EQ(live.size(), before + 2);
    // Removing a moves the last entry into its place: with [a, b, c] starting at index before,
    // deleting a leaves [c, b], so list order is not creation order.
    EXPECT_EQ(live[before], c);
    EXPECT_EQ(live[before + 1], b);
    delete b;
    delete c;
    EXPECT_EQ(live.size(), before);
}

TEST(Geometry, DeleteAllDeletesEachLeftoverOnce)
{
    g_destroyed = 0;
    // Not deleted here; DeleteAll must destroy this one and the third.
    new CountedGeometry();
    Geometry* owned = new CountedGeometry();
    delete owned;
    new CountedGeometry();
    // Only owned has been destroyed so far; DeleteAll must add exactly two more runs to reach 3
    // and leave the list empty, so nothing is deleted twice.
    EXPECT_EQ(g_destroyed, 1);
    Geometry::DeleteAll();
    EXPECT_EQ(g_destroyed, 3);
    EXPECT_TRUE(Geometry::LiveGeometries().empty());
}

TEST(Geometry, FullScreenQuadAndEmptyGeometryHaveNoBuffers)
{
    // The full-screen quad reports 4 vertices but owns no vertex buffers; the draw test below
    // draws it with no input layout, building positions from vertex ids.
    FullScreenQuad quad;
    EXPECT_EQ(quad.GetVertexCount(), 4u);
    EXPECT_TRUE(quad.GetVertexBuffers().empty());
    EXPECT_EQ(quad.GetTopology(), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    EmptyGeometry empty;
    // EmptyGeometry takes its count directly and still creates no buffers.
    empty.SetVertexCount(3);
    EXPECT_EQ(empty.GetVertexCount(), 3u);
    EXPECT_TRUE(empty.GetVertexBuffers().empty());
}

TEST(Geometry, PointListBuffersReplaceTheGeometry)
{
    Geometry geometry;
    // A slot that holds no buffer (as after a failed creation).
    ID3D11Buffer* nothing = nullptr;
    ID3D11Buffer** fake = &nothing;
    // Stride 32 and count 100 replace the fresh triangle-strip state; the slot is stored as given,
    // even though it holds no buffer.
    geometry.SetPointListBuffers({fake}, {32}, 100);
    EXPECT_EQ(geometry.GetTopology(), D3D11_PRIMITIVE_TOPOLOGY_POINTLIST);
    EXPECT_EQ(geometry.GetVertexCount(), 100u);
    EXPECT_EQ(geometry.GetStrides(), std::vector<UINT>{32});
    EXPECT_EQ(geometry.GetVertexBuffers(), std::vector<ID3D11Buffer**>{fake});
}

class GeometryOnDevice : public ::testing::Test
{
protected:
    // Every test here uses the shared device; the assertion in SetUp stops the test body from
    // running without one.
    void SetUp() override
    {
        m_d3d = InitApplicationDevice();
        ASSERT_NE(m_d3d, nullptr);
    }
    D3DClass* m_d3d = nullptr;
};

TEST_F(GeometryOnDevice, ShapesHaveExactCountsAndBuffers)
{
    QuadGeometry quad;
    EXPECT_EQ(quad.GetVertexCount(), 4u);
    EXPECT_EQ(quad.GetIndexCount(), 6u);
    EXPECT_EQ(quad.GetTopology(), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    // 56 bytes is the five-element layout used in the draw test: 3 + 3 + 2 + 3 + 3 floats = 14
    // floats × 4 bytes.
    EXPECT_EQ(quad.GetStrides(), std::vector<UINT>{56});
    ASSERT_EQ(quad.GetVertexBuffers().size(), 1u);
    EXPECT_NE(*quad.GetVertexBuffers()[0], nullptr);
    ASSERT_NE(quad.GetIndexBuffer(), nullptr);
    EXPECT_NE(*quad.GetIndexBuffer(), nullptr);

    CubeGeometry cube;
    // 24 and 36 equal 6 faces × 4 vertices and 6 faces × 2 triangles × 3 indices.
    EXPECT_EQ(cube.GetVertexCount(), 24u);
    EXPECT_EQ(cube.GetIndexCount(), 36u);

    SphereGeometry sphere(3);
    // The sphere's stride of 32 differs from the quad's 56, so its vertices are laid out
    // differently from the mesh layout used in the draw test.
    EXPECT_EQ(sphere.GetVertexCount(), 1272u);
    EXPECT_EQ(sphere.GetIndexCount(), 3840u);
    EXPECT_EQ(sphere.GetStrides(), std::vector<UINT>{32});
}

TEST_F(GeometryOnDevice, EqualDataShareBuffers)
{
    QuadGeometry first, second;
    // Slot pointers are compared, so two separately built quads must hold the very same slots; the
    // sphere's different data must get different ones.
    EXPECT_EQ(first.GetVertexBuffers(), second.GetVertexBuffers());
    EXPECT_EQ(first.GetIndexBuffer(), second.GetIndexBuffer());
    SphereGeometry sphereA(3), sphereB(3);
    EXPECT_EQ(sphereA.GetVertexBuffers(), sphereB.GetVertexBuffers());
    EXPECT_NE(sphereA.GetVertexBuffers(), first.GetVertexBuffers());
}

TEST_F(GeometryOnDevice, EmptyIndexListGivesANonIndexedTriangleList)
{
    const auto vertices = QuadGeometry::BuildVertices();
    Geometry geometry;
    // Only the first three quad vertices and no indices: Init must choose a non-indexed triangle
    // list and create no index buffer.
    geometry.Init(std::vector<Vertex>(vertices.begin(), vertices.begin() + 3), std::vector<uint32_t>());
    EXPECT_EQ(geometry.GetTopology(), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    EXPECT_EQ(geometry.GetIndexBuffer(), nullptr);
    EXPECT_EQ(geometry.GetVertexCount(), 3u);
    EXPECT_EQ(geometry.GetIndexCount(), 0u);
}

TEST_F(GeometryOnDevice, SecondInitReplacesTheBuffers)
{
    const auto vertices = QuadGeometry::BuildVertices();
    Geometry geometry;
    geometry.Init(vertices.data(), 4, QuadGeometry::kIndices.data(), 6);
    // The second, non-indexed Init replaces the first rather than appending to it: one buffer and
    // one stride remain, with the new count and topology.
    geometry.Init(vertices.data(), 3, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    EXPECT_EQ(geometry.GetVertexBuffers().size(), 1u);
    EXPECT_EQ(geometry.GetStrides().size(), 1u);
    EXPECT_EQ(geometry.GetVertexCount(), 3u);
    EXPECT_EQ(geometry.GetTopology(), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
}

namespace
{
// vsMesh halves the x and y of each position, so the quad stays clear of the target's corners,
// which the test expects to remain black. vsCorners needs no vertex input: ids 0 to 3 give
// (-1,-1), (1,-1), (-1,1) and (1,1), which drawn as a strip cover the whole target.
const char* kMeshShader = R"(
struct Input { float3 position : POSITION; float3 normal : NORMAL; float2 uv : TEXCOORD;
               float3 tangent : TANGENT; float3 bitangent : BINORMAL; };
float4 vsMesh(Input input) : SV_Position { return float4(input.position.xy * 0.5, 0.5, 1.0); }
float4 vsCorners(uint id : SV_VertexID) : SV_Position
{
    float2 corner = float2(id & 1, id >> 1);
    return float4(corner * 2.0 - 1.0, 0.5, 1.0);
}
float4 psRed() : SV_Target { return float4(1, 0, 0, 1); }
float4 psGreen() : SV_Target { return float4(0, 1, 0, 1); }
)";
}   // namespace

TEST_F(GeometryOnDevice, QuadAndFullScreenQuadDrawWhereExpected)
{
    ID3DBlob* vsMesh = CompileTestShader(kMeshShader, "vsMesh", "vs_5_0");
    ID3DBlob* vsCorners = CompileTestShader(kMeshShader, "vsCorners", "vs_5_0");
    ID3DBlob* psRed = CompileTestShader(kMeshShader, "psRed", "ps_5_0");
    ID3DBlob* psGreen = CompileTestShader(kMeshShader, "psGreen", "ps_5_0");
    // All four blobs must exist before any of them is dereferenced below.
    ASSERT_TRUE(vsMesh && vsCorners && psRed && psGreen);
    ID3D11Device1* device = m_d3d->GetDevice();
    ID3D11DeviceContext1* context = m_d3d->GetDeviceContext();
    ID3D11VertexShader *meshShader = nullptr, *cornerShader = nullptr;
    ID3D11PixelShader *redShader = nullptr, *greenShader = nullptr;
    device->CreateVertexShader(vsMesh->GetBufferPointer(), vsMesh->GetBufferSize(), nullptr, &meshShader);
    device->CreateVertexShader(vsCorners->GetBufferPointer(), vsCorners->GetBufferSize(), nullptr, &cornerShader);
    device->CreatePixelShader(psRed->GetBufferPointer(), psRed->GetBufferSize(), nullptr, &redShader);
    device->CreatePixelShader(psGreen->GetBufferPointer(), psGreen->GetBufferSize(), nullptr, &greenShader);
    // Offsets 0, 12, 24, 32 and 44 pack position, normal, uv, tangent and bitangent back to back,
    // 56 bytes per vertex, matching the quad's stride.
    const D3D11_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 24, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TANGENT", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 32, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"BINORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 44, D3D11_INPUT_PER_VERTEX_DATA, 0}};
    ID3D11InputLayout** layout = m_d3d->CreateInputLayout(elements, 5, vsMesh);
    ASSERT_NE(*layout, nullptr);

    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = desc.Height = 16;
    desc.MipLevels = desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc = {1, 0};
    desc.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
    Texture* target = Texture::Create(desc, L"GeometryDrawTarget");
    const float black[4] = {0, 0, 0, 1};
    // Cleared to opaque black, so any texel the draws miss reads back as black.
    m_d3d->ClearRenderTarget(*target, black);
    m_d3d->SetRenderTarget(*target);
    m_d3d->SetViewport(target->viewport);
    // With no culling, the quad draws whichever way its triangles wind.
    m_d3d->SetRasterizerState(m_d3d->GetNoCullingRasterizerState());

    QuadGeometry quad;
    m_d3d->SetInputLayout(layout);
    context->VSSetShader(meshShader, nullptr, 0);
    context->PSSetShader(redShader, nullptr, 0);
    quad.Bind();
    quad.Draw();
    std::vector<uint32_t> texels = ReadTexels(*m_d3d, *target->resource);
    ASSERT_EQ(texels.size(), 256u);
    // Texels are row-major with 16 per row: 8 × 16 + 8 is row 8, column 8 at the centre, and 5 ×
    // 16 + 10 is row 5, column 10. Indices 0 and 255 are the top-left and bottom-right corners.
    EXPECT_EQ(texels[8 * 16 + 8], Rgba(255, 0, 0));
    EXPECT_EQ(texels[5 * 16 + 10], Rgba(255, 0, 0));
    EXPECT_EQ(texels[0], Rgba(0, 0, 0));
    EXPECT_EQ(texels[15 * 16 + 15], Rgba(0, 0, 0));

    FullScreenQuad screen;
    // The full-screen quad has no vertex buffers, so the layout is cleared and vsCorners builds
    // positions from vertex ids.
    m_d3d->SetInputLayout(nullptr);
    context->VSSetShader(cornerShader, nullptr, 0);
    context->PSSetShader(greenShader, nullptr, 0);
    screen.Bind();
    screen.Draw();
    texels = ReadTexels(*m_d3d, *target->resource);
    // All 256 texels green shows the strip covered the whole target, painting over the red quad as
    // well.
    EXPECT_EQ(std::count(texels.begin(), texels.end(), Rgba(0, 255, 0)), 256);

    // Releases each shader and compiled blob this test created.
    for (IUnknown* object : std::initializer_list<IUnknown*>{meshShader, cornerShader, redShader, greenShader, vsMesh,
                                                             vsCorners, psRed, psGreen})
        object->Release();
}
