/*
 * Places a light's shine billboard and its row of flare sprites for a camera each frame. The
 * constructor puts the shine texture on this renderable's material, gives each flare texture a
 * material "LensFlare_<i>" with the shine's colour, and makes one quad renderable in
 * "LensFlarePass" for each record, choosing the material by the record's textureIndex. Update
 * takes t, the cosine between the light direction and the camera's forward axis, and s = t². It
 * shows the shine when s exceeds 0.51 and the flares only while s also stays below 0.999 with t
 * positive. Each flare copies the shine's colour after the shine's colour is set.
 */
#include "world/LensFlares.h"

#include <cfloat>
#include <cmath>

#include "core/Application.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/QuadGeometry.h"
#include "graphics/TextureManager.h"
#include "scene/Camera.h"
#include "scene/GameObject.h"
#include "scene/GameObjectManager.h"
#include "scene/ILight.h"
#include "world/PostProcessSupport.h"

using namespace DirectX;

namespace
{
// Linear filtering with a transparent border, so a sprite fades out at its edges.
ID3D11SamplerState** BorderSampler()
{
    D3D11_SAMPLER_DESC desc = PostProcess::LinearSampler(D3D11_TEXTURE_ADDRESS_BORDER, 1, -FLT_MAX, FLT_MAX);
    desc.ComparisonFunc = D3D11_COMPARISON_NEVER;
    return PostProcess::GetSampler(desc);
}

std::wstring FlareMaterialName(int32_t index)
{
    // For index 3 this gives "LensFlare_3". The constructor names materials by flare-texture
    // position and the records pick them by textureIndex, so both must use the same numbering.
    return L"LensFlare_" + std::to_wstring(index);
}

// Camera-facing basis: the rows are the camera's right, up and forward axes.
XMMATRIX FacingBasis(const Camera& camera)
{
    const XMFLOAT3& r = camera.GetRight();
    const XMFLOAT3& u = camera.GetUp();
    const XMFLOAT3& f = camera.GetForward();
    // The translation row is zero, so the basis only turns a quad to face the camera; the
    // billboard matrix supplies the position.
    return XMMatrixSet(r.x, r.y, r.z, 0.0f, u.x, u.y, u.z, 0.0f, f.x, f.y, f.z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}
}   // namespace

LensFlares::LensFlares(ComponentOwner<GameObject>* owner, ILight* flareLight, const std::wstring& shineName,
                       const std::vector<std::wstring>& flareNames, const std::vector<LensFlareRecord>& flareRecords,
                       float scale, const XMFLOAT2& shine)
    : Renderable(MaterialManager::Instance()->Get(L"LensFlare"), new QuadGeometry(),
                 BufferContainerManager::Instance()->Get(L"GOBuf"), {L"SunRenderPass"}),
      Component<GameObject>(owner), flares(flareRecords), shineScale(shine), flareScale(scale), light(flareLight)
{
    TextureManager* textures = TextureManager::Instance();
    shineTexture = textures->Get(shineName);
    Material* shineMaterial = GetMaterial();
    shineMaterial->SetTexture(shineTexture, 0);
    shineMaterial->AddSampler(BorderSampler());
    for (size_t i = 0; i < flareNames.size(); ++i)
    {
        flareTextures.push_back(textures->Get(flareNames[i]));
        Material* material = MaterialManager::Instance()->Get(FlareMaterialName(int32_t(i)));
        material->SetTexture(flareTextures.back(), 0);
        material->AddSampler(BorderSampler());
        // The flare colour is copied here once and again on every Update, so a flare always takes
        // the shine's current colour and alpha.
        material->SetColor(shineMaterial->GetColor());
    }
    // There is one renderable for each record, not for each texture: several records can share one
    // textureIndex and so one material.
    for (const LensFlareRecord& record : flares)
        flareRenderables.push_back(new Renderable(MaterialManager::Instance()->Get(FlareMaterialName(record.textureIndex)),
                                                  new QuadGeometry(),
                                                  BufferContainerManager::Instance()->Get(L"GOBuf"),
                                                  {L"LensFlarePass"}));
}

LensFlares::~LensFlares()
{
    for (Renderable* flare : flareRenderables)
        flare->Destroy();
    flareRenderables.clear();
    flareTextures.clear();
    flares.clear();
}

bool LensFlares::QueryGeometry(const Camera*, uint32_t)
{
    return visibleForFlares;
}

float LensFlares::ShineAlpha(float s, float w)
{
    // Example with s = 0.81 (t = 0.9): 4s = 3.24, 3.24^6 ≈ 1157, times 0.0002925 ≈ 0.34 w. At the
    // 0.51 threshold this gives about 0.021 w, and at s = 1 about 1.2 w, so the shine fades in
    // steeply.
    return std::pow(4.0f * s, 6.0f) * 0.00039f * 0.75f * w;
}

void LensFlares::Update()
{
    Camera* camera = viewCamera;
    if (!camera)
    {
        GameObjectManager* objects = Application::GetGameObjectManager();
        camera = objects ? objects->GetMainCamera() : nullptr;
    }
    if (!camera || !light)
        return;
    const XMVECTOR p = light->GetPositionVector();
    const XMVECTOR d = XMVector3Normalize(p);
    const XMFLOAT3 forward = camera->GetForward(), upAxis = camera->GetUp(), rightAxis = camera->GetRight();
    const XMVECTOR f = XMLoadFloat3(&forward), u = XMLoadFloat3(&upAxis), r = XMLoadFloat3(&rightAxis);
    // Camera axes are unit vectors, so t is the cosine of the angle between the light and the
    // view. Squaring drops the sign, which is why t is tested on its own below.
    const float t = XMVectorGetX(XMVector3Dot(d, f));
    const float s = t * t;

    XMFLOAT3 lightPosition;
    XMStoreFloat3(&lightPosition, p);
    const XMFLOAT4& colour = light->GetColor();
    Material* shineMaterial = GetMaterial();
    const XMMATRIX basis = FacingBasis(*camera);
    // The shine is hidden first and shown again only when s passes, so it cannot stay visible from
    // an earlier frame.
    SetVisible(false);
    if (s > 0.51f)
    {
        SetBillboardBasis(basis);
        SetBillboardMatrix(lightPosition, shineScale);
        shineMaterial->SetColor(colour.x, colour.y, colour.z, ShineAlpha(s, colour.w));
        SetVisible(true);
    }

    // s ≤ 0.51 means the light is more than about 44° off the view axis, and s ≥ 0.999 means it is
    // within about 2°. A light behind the camera (t ≤ 0) hides every flare, and the method returns
    // before any flare is placed.
    if (!(s > 0.51f && s < 0.999f) || t <= 0.0f)
    {
        for (Renderable* flare : flareRenderables)
            flare->SetVisible(false);
        return;
    }
    visibleForFlares = true;
    // These are the light position's coordinates in the camera frame, which the records scale per
    // axis.
    const float alongUp = XMVectorGetX(XMVector3Dot(p, u));
    const float alongRight = XMVectorGetX(XMVector3Dot(p, r));
    const float alongForward = XMVectorGetX(XMVector3Dot(p, f));
    for (size_t k = 0; k < flareRenderables.size(); ++k)
    {
        const LensFlareRecord& record = flares[k];
        XMFLOAT3 position;
        // Position = u·(alongUp·upFactor) + r·(alongRight·rightFactor) + f·alongForward. A factor
        // of 1 puts the sprite on the light, 0 puts it on the view axis at the light's depth, and
        // −0.5 puts it halfway across on the opposite side.
        XMStoreFloat3(&position, XMVectorAdd(XMVectorAdd(XMVectorScale(u, alongUp * record.upFactor),
                                                         XMVectorScale(r, alongRight * record.rightFactor)),
                                             XMVectorScale(f, alongForward)));
        const float size = record.size * flareScale;
        Renderable* flare = flareRenderables[k];
        flare->SetBillboardBasis(basis);
        flare->SetBillboardMatrix(position, XMFLOAT2(size, size));
        flare->SetVisible(true);
        if (Material* material = flare->GetMaterial())
            material->SetColor(shineMaterial->GetColor());
    }
}
