// Smashes as the player sees them in a piloted run of every launcher: the shards leave the bird's way and never
// cover it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "game/bird/PlayerDataController.h"
#include "game/bird/PlayerInputController.h"
#include "game/bird/PlayerStateMachine.h"
#include "game/slicing/Boom_Action.h"
#include "tests/content/scenes/Game.h"

using ct::Game;
using fw::Vec2;
using fw::Vec3;

namespace {

// The box the bird's drawn pictures cover, at its simulated pose.
bool BirdBox(const PlayerDataController& bird, fw::Rect& box) {
    if (!bird.Owner().ActiveInHierarchy()) return false;
    bool any = false;
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const fw::SpriteRenderer* s : bird.Owner().GetComponentsInChildren<fw::SpriteRenderer>()) {
        if (!s->Enabled() || !s->GetSprite().Valid() || s->GetColor().a <= 0) continue;
        fw::Rect b = s->Bounds();
        x0 = std::min(x0, b.x), y0 = std::min(y0, b.y), x1 = std::max(x1, b.XMax()), y1 = std::max(y1, b.YMax());
        any = true;
    }
    box = {x0, y0, x1 - x0, y1 - y0};
    return any;
}

// Whether any point of the triangle lies inside the box, or any of the box's corners inside the triangle, or
// their edges cross: sampled finely enough for shards a few tenths of a unit across.
bool TriangleTouchesBox(Vec2 a, Vec2 b, Vec2 c, const fw::Rect& r) {
    for (int i = 0; i <= 12; ++i)
        for (int j = 0; i + j <= 12; ++j) {
            float u = float(i) / 12, v = float(j) / 12;
            if (r.Contains(a + (b - a) * u + (c - a) * v)) return true;
        }
    auto inside = [&](Vec2 p) {
        auto side = [](Vec2 p0, Vec2 p1, Vec2 q) {
            return (p1.x - p0.x) * (q.y - p0.y) - (p1.y - p0.y) * (q.x - p0.x);
        };
        float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
        return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
    };
    return inside({r.x, r.y}) || inside({r.XMax(), r.y}) || inside({r.XMax(), r.YMax()}) || inside({r.x, r.YMax()});
}

// The distance from the box to the nearest drawn point of the shard (0 when they touch).
float Gap(const SliceObject& piece, const fw::Rect& box) {
    const fw::Mesh& m = piece.GetComponent<fw::MeshFilter>()->GetMesh();
    const fw::Transform& t = piece.GetTransform();
    float best = 1e9f;
    const auto& tris = m.Triangles();
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        Vec2 a = t.TransformPoint(m.Vertices()[size_t(tris[i])]).XY();
        Vec2 b = t.TransformPoint(m.Vertices()[size_t(tris[i + 1])]).XY();
        Vec2 c = t.TransformPoint(m.Vertices()[size_t(tris[i + 2])]).XY();
        if (TriangleTouchesBox(a, b, c, box)) return 0;
        for (Vec2 p : {a, b, c}) {
            float dx = std::max({box.x - p.x, 0.0f, p.x - box.XMax()});
            float dy = std::max({box.y - p.y, 0.0f, p.y - box.YMax()});
            best = std::min(best, std::sqrt(dx * dx + dy * dy));
        }
    }
    return best;
}

}  // namespace

// The projectile's smashes, then the bird's own: once it flies free it rampages through whatever stands in the
// view, five times, four seconds apart.
TEST(Smash, ShardsFlyClearOfTheBirdAndNeverCoverIt) {
    size_t smashes = 0;
    for (int launcher = 0; launcher < content::kLauncherCount; ++launcher)
        for (uint64_t seed : {3, 8, 13}) {
            SCOPED_TRACE(testing::Message() << content::LauncherWord(launcher) << ", seed " << seed);
            content::Loadout loadout;
            loadout.launcher = launcher;
            Game g("Test_Game", true, seed, &loadout);
            std::map<const Boom_Action*, double> smashedAt;
            int rampages = 0;
            for (int frame = 0; frame < 60 * 30; ++frame) {
                g.Frames(1);
                Game_Manager* gm = Game_Manager::Instance.Get();
                if (!gm || !gm->Player) continue;
                auto* machine = gm->Player->GetComponent<PlayerStateMachine>();
                bool rampaging = machine && machine->CurrentState() == machine->GetState<Player_Li_Ren_Lei_State>();
                bool flying = machine && gm->on_fly && !gm->Player->On_Dead &&
                              machine->CurrentState() != machine->GetState<PlayerIdleState>();
                if (flying && !rampaging && rampages < 5 && frame % 240 == 0) {
                    gm->Player->GetComponent<PlayerInputController>()->Skill_Trigger(2);
                    ++rampages;
                }
                fw::Rect bird;
                bool drawn = BirdBox(*gm->Player, bird);
                double now = g.world.GameTime();
                for (fw::SceneObject* root : g.world.Roots())
                    for (Boom_Action* boom : root->GetComponentsInChildren<Boom_Action>()) {
                        if (!boom->onhit) continue;
                        double since = now - smashedAt.try_emplace(boom, now).first->second;
                        for (SliceObject* piece : boom->Owner().GetComponentsInChildren<SliceObject>()) {
                            auto* look = piece->GetComponent<fw::MeshRenderer>();
                            if (!drawn || !look || look->GetColor().a <= 0.01f) continue;
                            float gap = Gap(*piece, bird);
                            ASSERT_GT(gap, 0)
                                << piece->Owner().Name() << " covers the bird " << since << " s after the smash";
                            // Half a second on, what is left of the picture is out of the bird's way, half a
                            // body length clear.
                            if (since > 0.5) {
                                EXPECT_GT(gap, 0.5f) << piece->Owner().Name();
                            }
                        }
                    }
                if (gm->Player->On_Dead) break;
            }
            smashes += smashedAt.size();
            EXPECT_EQ(g.Errors(), "");
        }
    // Courses differ from seed to seed; over all of them there is plenty to look at.
    EXPECT_GE(smashes, 8u);
}
