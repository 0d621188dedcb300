/*
 * Hangs the lantern on the bird in its first frame; Exit_Player later unparents it and destroys it
 * once its fade completes.
 */
#include "game/bird/Koming_light_control.h"

#include "engine/tween/Tween.h"
#include "game/bird/PlayerDataController.h"
#include "game/run/Game_Manager.h"

void Koming_light_control::OnFirstFrame() {
    auto* g = Game_Manager::Instance.Get();
    if (g && g->Player) GetTransform().SetParent(&g->Player->GetTransform(), true);
    GetTransform().SetLocalPosition({0, 0, 0});
    if (an) an->CrossFade("konmin_light", 0, 0, 0);
}

void Koming_light_control::Exit_Player() {
    fw::Transform& t = GetTransform();
    t.SetParent(nullptr, true);
    t.Translate(t.Up() * (2 * GetWorld().FrameTime()));
    // The callback runs long after this call returns, so it tests a Ref in case the object has
    // gone by then.
    fw::Ref<fw::SceneObject> self = &Owner();
    fw::World* w = &GetWorld();
    if (spirte) {
        fw::EnsureTweens(GetWorld()).Fade(*spirte, 0, 2).OnComplete([self, w] {
            if (self) w->Destroy(*self);
        });
    } else {
        w->Destroy(Owner());
    }
}
