#pragma once
// The HUD's round radar: a map image in a top corner and up to twenty dots, one for each living
// enemy within "Map.MaxDistance" of the player, placed relative to the player and turned with the
// player's heading, each in its enemy's material colour. Enemies (any game object with a material)
// register when spawned and leave the list when they die; the dots belong to the HUD layer.

#include "platform/math/XMath.h"

#include <cstdint>
#include <vector>

class GameObject;
class GUILayer;
class GUITexture;
class Player;

class Minimap
{
public:
    static constexpr int kDotCount = 20;
    static constexpr int32_t kRightCorner = 1;

    // Reads "Map.RelativeSize", "Map.RelativeEnemySize", "Map.PixelDistanceToBoarder", "Map.Position"
    // and "Map.MaxDistance".
    Minimap();
    virtual ~Minimap() = default;

    // Builds the map image and the twenty hidden dots on the HUD layer.
    void SetPlayer(GUILayer* hudLayer, Player* newPlayer);
    Player* GetPlayer() const { return player; }

    void AddEnemy(GameObject* enemy);
    // Removes every occurrence of the enemy.
    void RemoveEnemy(GameObject* enemy);
    // Places a dot for each enemy in range, in list order; more than twenty in range logs
    // "Too many enemies for the map" and the rest get none. The map keeps its corner on a resized
    // layer.
    void Update();
    // Hides every dot and empties the enemy list.
    void Clear();

    // The dot offset of a world position from the player's; false (and (0, 0)) beyond the rim.
    bool Project(const DirectX::XMFLOAT3& position, DirectX::XMFLOAT2& out) const;
    // The same for a given player position and world rotation (quaternion x, y, z, w).
    static bool ProjectFrom(const DirectX::XMFLOAT3& position, const DirectX::XMFLOAT3& playerPosition,
                            const DirectX::XMFLOAT4& playerRotation, float maxDistance, float relativeSize,
                            DirectX::XMFLOAT2& out);

    const std::vector<GameObject*>& GetEnemies() const { return enemies; }
    const std::vector<GUITexture*>& GetDots() const { return dots; }
    GUITexture* GetMapImage() const { return mapImage; }
    int32_t GetDotsUsed() const { return dotsUsed; }
    DirectX::XMFLOAT2 GetMapCentre() const { return {mapCentreX, mapCentreY}; }

private:
    // The map's centre and the images' sizes for the layer's size; false for an empty layer.
    bool Place(const DirectX::XMFLOAT2& size);

    float relativeSize = 0.2f;
    float relativeEnemySize = 0.01f;
    int32_t borderDistance = 30;
    int32_t corner = 0;
    float mapCentreX = 0.0f;
    float mapCentreY = 0.0f;
    float maxDistance = 25.0f;
    Player* player = nullptr;
    GUILayer* layer = nullptr;
    std::vector<GameObject*> enemies;
    std::vector<GUITexture*> dots;
    GUITexture* mapImage = nullptr;
    int32_t dotsUsed = 0;
};
