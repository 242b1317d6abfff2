/*
 * Turns the world positions of registered enemies into dot positions on a HUD radar. SetPlayer
 * builds the map image and a pool of hidden dots once. Each Update places the map again for the
 * layer's current size, projects every enemy by the player's position and heading, and shows one
 * pooled dot per enemy in range. It also hides the dots left over from the previous frame.
 * Positions are fractions of the layer, and dot offsets are fractions of its height.
 */
#include "game/Minimap.h"

#include "core/Configuration.h"
#include "core/Debug.h"
#include "game/GameSettings.h"
#include "game/Player.h"
#include "scene/GameObject.h"
#include "graphics/TextureManager.h"
#include "scene/GUILayer.h"
#include "scene/GUITexture.h"

#include <algorithm>
#include <cmath>

using namespace DirectX;

Minimap::Minimap()
    : relativeSize(GameSettings::Number("Map.RelativeSize", 0.2f)),
      relativeEnemySize(GameSettings::Number("Map.RelativeEnemySize", 0.01f)),
      borderDistance(Configuration::GetInt("Map.PixelDistanceToBoarder", 30)),
      corner(Configuration::GetEnum<int32_t>("Map.Position", 0)),
      maxDistance(GameSettings::Positive("Map.MaxDistance", 25.0f))
{
}

void Minimap::SetPlayer(GUILayer* hudLayer, Player* newPlayer)
{
    layer = hudLayer;
    player = newPlayer;
    // Without a layer nothing is built. Once the image exists, later calls only change the layer
    // and player pointers, so the dots are never made twice. A zero-size layer also builds nothing
    // and leaves mapImage null for a later call.
    if (!layer || mapImage)
        return;
    const XMFLOAT2 size = layer->GetSize();
    if (size.x <= 0.0f || size.y <= 0.0f)
        return;

    TextureManager* textures = TextureManager::Instance();
    mapImage = layer->AddElement<GUITexture>();
    mapImage->placement = GUIElement::kRelative;
    mapImage->SetTextureAndShow(textures->Get(L"Map.png"));

    Texture* dotTexture = textures->Get(L"WhiteCircle.png");
    dots.reserve(kDotCount);
    for (int i = 0; i < kDotCount; ++i)
    {
        GUITexture* dot = layer->AddElement<GUITexture>();
        dot->placement = GUIElement::kRelative;
        dot->SetTexture(dotTexture);
        dot->Hide();
        dots.push_back(dot);
    }
    Place(size);
}

bool Minimap::Place(const XMFLOAT2& size)
{
    const float width = size.x;
    const float height = size.y;
    if (width <= 0.0f || height <= 0.0f)
        return false;
    // Pixels from the screen's edges to the map's centre.
    const float m = relativeSize * 0.5f * height + static_cast<float>(borderDistance);
    // The map is sized in units of the layer height, so both margins use that height in pixels.
    // Example: height 1000, relativeSize 0.2 and borderDistance 30 give m = 130 and mapCentreY =
    // 0.87. On the left corner with width 1600, mapCentreX = 130 / 1600 ≈ 0.081.
    mapCentreY = (height - m) / height;
    mapCentreX = corner == kRightCorner ? (width - m) / width : m / width;
    mapImage->position = XMFLOAT2(mapCentreX, mapCentreY);
    mapImage->size = XMFLOAT2(height * relativeSize, height * relativeSize);
    for (GUITexture* dot : dots)
        dot->size = XMFLOAT2(height * relativeEnemySize, height * relativeEnemySize);
    return true;
}

void Minimap::AddEnemy(GameObject* enemy)
{
    enemies.push_back(enemy);
}

void Minimap::RemoveEnemy(GameObject* enemy)
{
    enemies.erase(std::remove(enemies.begin(), enemies.end(), enemy), enemies.end());
}

bool Minimap::ProjectFrom(const XMFLOAT3& position, const XMFLOAT3& playerPosition, const XMFLOAT4& q,
                          float maxDistance, float relativeSize, XMFLOAT2& out)
{
    // Distances are taken on the ground plane (x and z) as fractions of maxDistance. An enemy 10
    // units along x with maxDistance 25 gives dx = 0.4.
    const float dx = (position.x - playerPosition.x) / maxDistance;
    const float dy = (position.z - playerPosition.z) / maxDistance;
    // At the rim exactly still counts as in range.
    if (!(dx * dx + dy * dy <= 1.0f))
    {
        out = XMFLOAT2(0.0f, 0.0f);
        return false;
    }
    // The heading about the world's y axis, turned into a rotation of the map plane about its z axis.
    const float yaw = std::atan2(2.0f * (q.y * q.w - q.x * q.z), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    const XMVECTOR turn = XMQuaternionRotationAxis(XMVectorSet(0.0f, 0.0f, 1.0f, 0.0f), yaw);
    XMFLOAT3 turned;
    XMStoreFloat3(&turned, XMVector3Rotate(XMVectorSet(dx, dy, 0.0f, 0.0f), turn));
    const float radius = relativeSize * 0.5f;
    // The unit disc is scaled to the map image's radius. A turned offset of 0.4 with relativeSize
    // 0.2 lands 0.04 of the layer height from the centre.
    out = XMFLOAT2(turned.x * radius, turned.y * radius);
    return true;
}

bool Minimap::Project(const XMFLOAT3& position, XMFLOAT2& out) const
{
    if (!player || maxDistance <= 0.0f)
    {
        out = XMFLOAT2(0.0f, 0.0f);
        return false;
    }
    return ProjectFrom(position, player->GetWorldPosition(), player->GetWorldRotation(), maxDistance, relativeSize,
                       out);
}

void Minimap::Update()
{
    if (!layer || dots.empty())
        return;
    const XMFLOAT2 size = layer->GetSize();
    // Place runs every frame so that a resized layer moves the map and the dots. It also stops a
    // zero-height layer before the aspect division below.
    if (!Place(size))
        return;
    const float aspect = size.x / size.y;
    int32_t used = 0;
    for (GameObject* enemy : enemies)
    {
        XMFLOAT2 offset;
        if (!Project(enemy->GetWorldPosition(), offset))
            continue;
        // The limit is checked only after Project succeeds, so enemies out of range never use up a
        // dot.
        if (used == kDotCount)
        {
            Debug::LogError("Too many enemies for the map", LogLevel::Message);
            break;
        }
        GUITexture* dot = dots[static_cast<size_t>(used)];
        // The offset is a fraction of the layer's height: across, it is stretched by the aspect.
        dot->position = XMFLOAT2(offset.x / aspect + mapCentreX, offset.y + mapCentreY);
        dot->color = enemy->GetMaterialColor();
        dot->Show();
        ++used;
    }
    // Only the dots shown last frame beyond this frame's count need hiding. dotsUsed carries that
    // count to the next call.
    for (int32_t i = used; i < dotsUsed; ++i)
        dots[static_cast<size_t>(i)]->Hide();
    dotsUsed = used;
}

void Minimap::Clear()
{
    for (GUITexture* dot : dots)
        dot->Hide();
    dotsUsed = 0;
    enemies.clear();
}
