// Lays ground tiles edge to edge from x = 0, one at a time, ahead of the bird.
#pragma once

#include "engine/scene/World.h"

class MapManager : public fw::Behaviour {
    FW_COMPONENT(MapManager)
    MapManager() = default;

    fw::Ref<fw::SceneObject> _player;  // the scene object tagged "Player"
    float _groundLenght = 20;          // length of one tile along x, and the look-ahead
    float _nextGroundSpawnPositionX = 0;
    fw::Ref<fw::SceneObject> _mapPrefab;

    // Three tiles in a row at once, from the next tile's position on.
    void Inite_Map();

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    bool Place_Tile();
    bool lengthRefused_ = false;
};

// A ground tile: removes itself once it is far behind the bird.
class MapController : public fw::Behaviour {
    FW_COMPONENT(MapController)
    MapController() = default;

    float recycleOffset = 50;
    fw::Ref<fw::Transform> player;

    void OnFirstFrame() override;
    void OnFrame() override;
};
