/*
 * Builds the course one segment at a time from a random stream of its own. Inite_Obastacle lays
 * the first five segments, then OnFrame adds at most one per frame while the end is within the
 * look-ahead of the followed body. Each segment moves the corridor's edges, then offers a coin, an
 * item and an obstacle below and above. All of these draw from the same stream in a fixed order,
 * so adding, removing or reordering a draw changes everything laid after it.
 */
#include "game/course/ObstacleManager.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Random.h"
#include "game/course/ObstacleController.h"
#include "game/run/Game_Manager.h"

using fw::Vec2;
using fw::Vec3;

namespace {

// The stage boundaries as single-precision fractions of the course.
constexpr float kEarlyEnd = 1.0f / 3.0f;
constexpr float kMidEnd = 2.0f / 3.0f;
// The full-height obstacle sits at this position of the template list and spans the whole band.
constexpr size_t kFullHeight = 2;
// These two cover y from -7 to 7, the default _bottomY and _topY; they do not follow if those
// fields are changed.
constexpr float kFullHeightBottom = -7;
constexpr float kFullHeightSize = 14;
constexpr int kPlacementAttempts = 10;
constexpr float kLookAhead = 30;
// Keeps the course's draws apart from the shared generator's, which starts from the same seed.
constexpr uint64_t kCourseStream = 0xC0115E5EEDull;

ObstacleController* BehaviourOf(const fw::Ref<fw::SceneObject>& prefab) {
    return prefab ? prefab->GetComponent<ObstacleController>() : nullptr;
}

}  // namespace

void ObstacleManager::OnManagerCreate() {
    std::optional<uint64_t> seed = fw::Random::LastSeed();
    // Without a recorded seed, one is drawn from the shared generator, so the course still gets a
    // seed.
    Seed_Course(seed ? *seed : fw::Random::NextU32());
}

void ObstacleManager::Seed_Course(uint64_t run_seed) {
    course_.Seed(run_seed ^ kCourseStream);
}

void ObstacleManager::Inite_Obastacle(fw::Transform* target) {
    _player = target;
    Game_Manager* gm = Game_Manager::Instance.Get();
    if (gm) {
        // Both limits must be set before the first segment, because placement tests against them;
        // until then they are infinite and hold nothing back. totalDistance changes only after the
        // five segments, which are therefore weighed against its earlier value.
        carX_ = gm->Max_Length;
        runInStart_ = gm->Max_Length - kCarRunIn;
    }
    for (int i = 0; i < 5; ++i) GenerateNextSegment();
    if (gm) totalDistance = gm->Max_Length;
    UpdateDebugLines();
}

void ObstacleManager::Set_Player_Target(fw::Transform* target) {
    _player = target;
}

void ObstacleManager::OnFrame() {
    // Stop_spawn freezes the trimming of old corridor points as well as the laying of new ones.
    if (!Stop_spawn) {
        if (_player && _x < _player->Position().x + kLookAhead) GenerateNextSegment();
        // A segment limit of 50 keeps 51 points, since n segments have n + 1 ends. A negative
        // limit counts as zero.
        size_t keep = size_t(std::max(_maxSegments, 0)) + 1;
        if (lowerPoints.size() > keep) {
            lowerPoints.erase(lowerPoints.begin());
            if (!upperPoints.empty()) upperPoints.erase(upperPoints.begin());
            linesDirty_ = true;
        }
    }
    UpdateDebugLines();
}

void ObstacleManager::GenerateNextSegment() {
    float candidateLower = _a + course_.Range(-_offsetRange, _offsetRange);
    float candidateUpper = _b + course_.Range(-_offsetRange, _offsetRange);
    float lower = fw::Clamp(candidateLower, _bottomY, _topY);
    float upper = fw::Clamp(candidateUpper, _bottomY, _topY);
    // Too narrow, or crossed: open to the smallest width around the middle.
    if (upper - lower < _minWidth) {
        // Edges of -1 and 1 open to -2 and 2 with the default width of 4. Against the border the
        // corridor shifts instead of shrinking: if both edges are at 7, lower becomes 3 and upper
        // stays 7.
        float c = (lower + upper) / 2;
        lower = fw::Clamp(c - _minWidth / 2, _bottomY, _topY - _minWidth);
        upper = fw::Clamp(c + _minWidth / 2, lower + _minWidth, _topY);
    }
    if (upper - lower > _maxWidth) {
        // Edges of -7 and 7 are 14 apart, so the default maximum of 10 pulls them in to -5 and 5.
        float c = (upper + lower) / 2;
        lower = fw::Clamp(c - _maxWidth / 2, _bottomY, _topY - _minWidth);
        upper = fw::Clamp(c + _maxWidth / 2, lower + _minWidth, _topY);
    }
    _x += _segmentLength;
    lowerPoints.push_back({_x, lower});
    upperPoints.push_back({_x, upper});
    // The next segment wanders from the corrected edges, not from the raw candidates, so the walk
    // cannot drift out of the band.
    _a = lower;
    _b = upper;
    linesDirty_ = true;

    // Past the car the corridor still grows, but nothing is placed and no placement draws are
    // made.
    if (_x > carX_) return;
    if (!IsStopSpawnCoin) SpawnCoin(_x, lower, upper);
    if (!IsStopSpawnItme) SpawnItem(_x, lower, upper);
    if (!IsStopSpawnObstacle) SpawnObstacles(_x, lower, upper);
}

void ObstacleManager::SpawnCoin(float xPos, float lowerY, float upperY) {
    if (!_coinPrefab) return;
    if (course_.Value() < _coinSpawnChance) {
        float y = course_.Range(lowerY, upperY);
        GetWorld().Instantiate(*_coinPrefab, Vec3{xPos, y, 0}, fw::Quat::Identity());
        Placed_Pickups.push_back({"coin", {xPos, y}});
    }
}

void ObstacleManager::SpawnItem(float xPos, float lowerY, float upperY) {
    if (_itemPrefabs.empty()) return;
    if (course_.Value() < itemSpawnChance) {
        float y = course_.Range(lowerY, upperY);
        const fw::Ref<fw::SceneObject>& prefab = _itemPrefabs[size_t(course_.Index(int(_itemPrefabs.size())))];
        // An empty template slot places nothing, though its height and index draws have already
        // been used.
        if (!prefab) return;
        GetWorld().Instantiate(*prefab, Vec3{xPos, y, 0}, fw::Quat::Identity());
        Placed_Pickups.push_back({prefab->Name(), {xPos, y}});
    }
}

void ObstacleManager::SpawnObstacles(float xPos, float lowerY, float upperY) {
    if (obstaclePrefabs.empty()) return;
    // The lower region runs from the band's floor to the corridor's lower edge, the upper one from
    // the upper edge to the ceiling. Only the upper one is flipped, so that its obstacle grows
    // downwards.
    TrySpawnObstacleInRegion(xPos, _bottomY, lowerY, bottomObstacleY, false);
    TrySpawnObstacleInRegion(xPos, upperY, _topY, topObstacleY, true);
}

std::vector<float> ObstacleManager::ObstacleWeights(float progress) const {
    float w2, w3;
    // A progress that is not a number, such as 0 / 0 with a zero course length, fails every
    // comparison and would fall through to the late stage; it counts as early instead.
    if (std::isnan(progress) || progress < kEarlyEnd) {
        w2 = obstacle2Weight_early;
        w3 = obstacle3Weight_early;
    } else if (progress < kMidEnd) {
        w2 = obstacle2Weight_mid;
        w3 = obstacle3Weight_mid;
    } else {
        w2 = obstacle2Weight_late;
        w3 = obstacle3Weight_late;
    }
    size_t n = obstaclePrefabs.size();
    std::vector<float> weights(n, 0.0f);
    // With fewer than three templates there is nothing to share the rest between: the first one is chosen.
    if (n <= kFullHeight) {
        if (n > 0) weights[0] = 1;
        return weights;
    }
    // With five templates in the middle stage, positions 2 and 3 take 0.15 each and the other
    // three share 0.7, about 0.233 each. The maximum stops stage weights that add up to more than
    // 1 from making the share negative.
    float rest = std::max(0.0f, 1 - (w2 + w3)) / float(n - 2);
    for (size_t i = 0; i < n; ++i) weights[i] = i == 2 ? w2 : (i == 3 ? w3 : rest);
    return weights;
}

void ObstacleManager::TrySpawnObstacleInRegion(float xPos, float regionMinY, float regionMaxY, float fixedY,
                                               bool flip) {
    // This draw comes before the height test, so a region without room still uses one value of the
    // stream.
    if (course_.Value() > obstacleSpawnChance) return;
    float regionHeight = regionMaxY - regionMinY;
    if (regionHeight <= 0) return;

    // The stage goes by the course, not by the followed body: a body racing ahead (a rampage, a long throw) must
    // not change what stands where. This is where the body stands when the segment falls due in steady flight.
    float dueAt = xPos - _segmentLength - kLookAhead;
    // A segment at x = 1540 is due at 1540 - 10 - 30 = 1500; on a course of 3000 that is progress
    // 0.5, the middle stage.
    std::vector<float> weights = ObstacleWeights(dueAt / totalDistance);
    // Picks the first template whose running sum reaches r. With weights 0.33, 0.33, 0, 0, 0.33 a
    // roll of 0.5 passes 0.33 and stops at 0.66, position 1. If rounding leaves the total just
    // below r, position 0 stands.
    float r = course_.Value();
    size_t chosen = 0;
    float sum = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        sum += weights[i];
        if (r <= sum) {
            chosen = i;
            break;
        }
    }

    const fw::Ref<fw::SceneObject>& prefab = obstaclePrefabs[chosen];
    ObstacleController* natural = BehaviourOf(prefab);
    if (!natural) return;
    bool fullHeight = chosen == kFullHeight;
    fw::Quat rotation = flip ? fw::Quat::EulerZ(180) : fw::Quat::Identity();

    bool placed = false;
    float x = 0, y = 0;
    fw::Rect footprint;
    for (int attempt = 0; attempt < kPlacementAttempts && !placed; ++attempt) {
        float dx = course_.Range(-obstacleXOffset, obstacleXOffset);
        float h = std::min(natural->Height, regionHeight);
        if (h <= 0) return;
        // A fixed y within 0.01 of zero means none is set, and y is drawn inside the region
        // instead. That needs a template shorter than the region; otherwise nothing is placed.
        if (std::fabs(fixedY) > 0.01f) {
            y = fixedY;
        } else {
            if (regionMinY >= regionMaxY - h) return;
            y = course_.Range(regionMinY, regionMaxY - h);
        }
        x = xPos + dx;
        footprint = fullHeight ? fw::Rect{x - natural->Width / 2, kFullHeightBottom, natural->Width, kFullHeightSize}
                               : fw::Rect{x - natural->Width / 2, y, natural->Width, h};
        // The right edge has to stay out of the run-in: with the car at 1000 it may reach 980 at
        // most. A spot that fails this or overlaps an earlier footprint is drawn again until the
        // attempts run out.
        placed = footprint.x + footprint.width <= runInStart_ &&
                 std::none_of(spawnedObstacles.begin(), spawnedObstacles.end(),
                              [&](const fw::Rect& other) { return footprint.Overlaps(other); });
    }
    if (!placed) return;

    Vec3 at = fullHeight ? Vec3{x, 0, 0} : Vec3{x, y, 0};
    // The full-height obstacle stands at y = 0, unrotated and at its template's size, while its
    // footprint starts at the band's floor.
    fw::SceneObject& obstacle = GetWorld().Instantiate(*prefab, at, fullHeight ? fw::Quat::Identity() : rotation);
    ObstacleController* behaviour = obstacle.GetComponent<ObstacleController>();
    if (behaviour) {
        // Drawing here marks the obstacle as drawn, so its first frame does not draw again from
        // the shared generator.
        behaviour->Place_On_Course(course_);
        if (!fullHeight) behaviour->Set_Obstacle_Height(regionHeight);
    }
    spawnedObstacles.push_back(footprint);
    Placed.push_back({behaviour ? behaviour->Kind() : natural->Kind(), at.XY()});
}

fw::LineRenderer* ObstacleManager::DebugLine(fw::Ref<fw::LineRenderer>& line, const char* name, fw::Color color) {
    if (!line) {
        fw::SceneObject& holder = GetWorld().Create(name, &GetTransform());
        fw::LineRenderer& l = holder.AddComponent<fw::LineRenderer>();
        l.SetUseWorldSpace(true);
        l.SetWidth(0.08f, 0.08f);
        l.SetColors(color, color);
        l.SetSortingOrder(1000);
        line = &l;
    }
    return line.Get();
}

void ObstacleManager::UpdateDebugLines() {
    bool show = debugDraw && !lowerPoints.empty() && !upperPoints.empty();
    if (!show) {
        if (lowerLine_) lowerLine_->Owner().SetActive(false);
        if (upperLine_) upperLine_->Owner().SetActive(false);
        return;
    }
    fw::LineRenderer* lower = DebugLine(lowerLine_, "Corridor_Lower", fw::Color{1, 0, 0, 1});
    fw::LineRenderer* upper = DebugLine(upperLine_, "Corridor_Upper", fw::Color{0, 1, 0, 1});
    // Must be read before the lines are switched on below, or it would always be false and a line
    // shown again could keep old points.
    bool wasHidden = !lower->Owner().ActiveSelf() || !upper->Owner().ActiveSelf();
    lower->Owner().SetActive(true);
    upper->Owner().SetActive(true);
    if (!linesDirty_ && !wasHidden) return;
    auto toLine = [](const std::vector<Vec2>& points) {
        std::vector<Vec3> out;
        out.reserve(points.size());
        for (Vec2 p : points) out.push_back({p.x, p.y, 0});
        return out;
    };
    lower->SetPositions(toLine(lowerPoints));
    upper->SetPositions(toLine(upperPoints));
    linesDirty_ = false;
}
