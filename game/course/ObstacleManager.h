// Lays out the course ahead of the followed body: an invisible corridor whose two edges wander up and down,
// with coins and skill items inside it and obstacles above and below it.
#pragma once

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/LineRenderer.h"
#include "engine/scene/Random.h"
#include "engine/scene/World.h"
#include "game/core/SigleManger.h"
#include "game/slicing/Boom_Action.h"

class ObstacleController;

// Something the generator put on the course: the obstacle's kind (or "coin", or the item template's name) and
// where it was created.
struct Placed_Record {
    std::string kind;
    fw::Vec2 at;
    bool operator==(const Placed_Record&) const = default;
};

// The last shatter of the course: which kind of obstacle, and what it made of the picture.
struct Shatter_Record {
    std::string kind;
    Shatter_Report report;
};

class ObstacleManager : public SigleManger_Mono<ObstacleManager> {
    FW_COMPONENT(ObstacleManager)
    ObstacleManager() = default;

    fw::Ref<fw::Transform> _player;
    int _maxSegments = 50;
    float _segmentLength = 10;
    float _topY = 7;
    float _bottomY = -7;
    float _minWidth = 4;
    float _maxWidth = 10;
    float _offsetRange = 3.3f;
    std::vector<fw::Vec2> lowerPoints;
    std::vector<fw::Vec2> upperPoints;
    float _a = -5;
    float _b = 5;
    float _x = 0;
    fw::Ref<fw::SceneObject> _coinPrefab;
    float _coinSpawnChance = 0.5f;
    std::vector<fw::Ref<fw::SceneObject>> _itemPrefabs;
    float itemSpawnChance = 0.5f;
    // Position 2 is the full-height obstacle; positions 2 and 3 take the stage weights below.
    std::vector<fw::Ref<fw::SceneObject>> obstaclePrefabs;
    std::vector<fw::Rect> spawnedObstacles;
    float obstacleSpawnChance = 0.6f;
    float obstacleXOffset = 2;
    float topObstacleY = 9;
    float bottomObstacleY = -9;
    bool Stop_spawn = false;
    bool IsStopSpawnCoin = false;
    bool IsStopSpawnItme = false;
    bool IsStopSpawnObstacle = false;
    float totalDistance = 3000;
    float obstacle2Weight_early = 0;
    float obstacle2Weight_mid = 0.15f;
    float obstacle2Weight_late = 0.25f;
    float obstacle3Weight_early = 0;
    float obstacle3Weight_mid = 0.15f;
    float obstacle3Weight_late = 0.25f;

    std::optional<Shatter_Record> Last_Shatter;
    // Everything placed so far, in order: obstacles, and coins and skill items.
    std::vector<Placed_Record> Placed;
    std::vector<Placed_Record> Placed_Pickups;

    // Shows the corridor's edges (lower red, upper green) as two lines on child objects.
    bool debugDraw = false;

    // Takes the target, lays the first five segments, then reads the course length from the run manager.
    void Inite_Obastacle(fw::Transform* target);
    void Set_Player_Target(fw::Transform* target);
    // The course is drawn from a stream of its own, made from the run's seed, so that what the player does (and
    // every smash, skill or spark drawn meanwhile) never changes where anything stands. Seeded on creation from
    // the shared generator's seed; call before the first segment to lay another seed's course.
    void Seed_Course(uint64_t run_seed);

    void OnFrame() override;

    // The weight of each obstacle template at a given progress (followed x / totalDistance), as the template
    // roll uses them.
    std::vector<float> ObstacleWeights(float progress) const;

    // The car's run-in: nothing may stand from this far before the course's end to the car, at any height, and
    // nothing at all is placed beyond the car. It goes by course position, whatever the camera rig (and so the
    // finale's trigger) does.
    static constexpr float kCarRunIn = 20;

  protected:
    void OnManagerCreate() override;

  private:
    void GenerateNextSegment();
    void SpawnCoin(float xPos, float lowerY, float upperY);
    void SpawnItem(float xPos, float lowerY, float upperY);
    void SpawnObstacles(float xPos, float lowerY, float upperY);
    void TrySpawnObstacleInRegion(float xPos, float regionMinY, float regionMaxY, float fixedY, bool flip);
    void UpdateDebugLines();
    fw::LineRenderer* DebugLine(fw::Ref<fw::LineRenderer>& line, const char* name, fw::Color color);

    fw::RandomStream course_{0};
    // The course's end (the car's x) and the run-in's start, from the run manager's course length.
    float carX_ = std::numeric_limits<float>::infinity();
    float runInStart_ = std::numeric_limits<float>::infinity();
    fw::Ref<fw::LineRenderer> lowerLine_;
    fw::Ref<fw::LineRenderer> upperLine_;
    bool linesDirty_ = true;
};
