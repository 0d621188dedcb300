#include "game/course/MapManager.h"

#include "engine/scene/Log.h"

namespace {
// The bird is hidden while the loadout is open, and a search only finds active objects: keep looking until
// it shows (one search a frame, only while it has not been found).
fw::SceneObject* FindPlayer(const fw::World& world) {
    return world.FindWithTag("Player");
}
}  // namespace

void MapManager::OnCreate() {
    _player = FindPlayer(GetWorld());
}

void MapManager::OnFirstFrame() {
    _nextGroundSpawnPositionX = 0;
}

bool MapManager::Place_Tile() {
    if (!_mapPrefab) return false;
    if (!(_groundLenght > 0)) {
        // A tile length of zero or less would stack tiles on one spot every frame.
        if (!lengthRefused_) fw::Log::Error("MapManager: the ground tile length must be positive; no tiles are laid");
        lengthRefused_ = true;
        return false;
    }
    GetWorld().Instantiate(*_mapPrefab, fw::Vec3{_nextGroundSpawnPositionX, 0, 0}, fw::Quat::Identity());
    _nextGroundSpawnPositionX += _groundLenght;
    return true;
}

void MapManager::Inite_Map() {
    for (int i = 0; i < 3; ++i)
        if (!Place_Tile()) return;
}

void MapManager::OnFrame() {
    if (!_player) _player = FindPlayer(GetWorld());
    if (!_player) return;
    if (_nextGroundSpawnPositionX - _player->GetTransform().Position().x <= _groundLenght) Place_Tile();
}

void MapController::OnFirstFrame() {
    if (fw::SceneObject* p = FindPlayer(GetWorld())) player = &p->GetTransform();
}

void MapController::OnFrame() {
    if (Owner().PendingDestroy()) return;
    if (!player) {
        if (fw::SceneObject* p = FindPlayer(GetWorld())) player = &p->GetTransform();
        if (!player) return;
    }
    if (GetTransform().Position().x < player->Position().x - recycleOffset) GetWorld().Destroy(Owner());
}
