#include "game/bird/Dead_Look.h"

#include <cmath>

#include "game/bird/PlayerDataController.h"
#include "game/run/Temp_Data.h"

void Dead_Look::OnFrame() {
    if (!data || !data->On_Dead) return;
    bool calm = Temp_Data::Reduced_Motion();
    if (!started_) {
        started_ = true;
        if (eyes) eyes->SetActive(true);
        for (auto& s : stars)
            if (s) s->Owner().SetActive(true);
        if (flash) flash->Owner().SetActive(true);
        if (data->Modle) rest_ = data->Modle->LocalEulerZ();
    } else {
        age_ += GetWorld().FrameTime();
    }
    Place_Stars();
    if (flash && flash->Owner().ActiveSelf()) {
        float k = fw::Clamp01(age_ / Flash_Time);
        if (k >= 1) {
            flash->Owner().SetActive(false);
        } else {
            float size = calm ? 0.6f + 0.15f * k : 0.9f + 0.8f * k;
            flash->GetTransform().SetLocalScale({size, size, 1});
            fw::Color c = flash->GetColor();
            flash->SetColor({c.r, c.g, c.b, (calm ? Temp_Data::Reduced_Flash : 1.0f) * (1 - k)});
        }
    }
}

void Dead_Look::Place_Stars() {
    if (stars.empty()) return;
    float turn = age_ * Orbit * (Temp_Data::Reduced_Motion() ? 1.0f / 3 : 1.0f) / 57.2957795f;
    // Round the head wherever the tumble has turned it, a little over it.
    fw::Vec2 centre = Ring_Lift;
    if (data && data->Modle) {
        fw::Vec3 head = data->Modle->LocalRotation() * fw::Vec3{Head.x, Head.y, 0};
        centre = centre + fw::Vec2{head.x, head.y};
    }
    for (size_t i = 0; i < stars.size(); ++i) {
        fw::SpriteRenderer* s = stars[i].Get();
        if (!s) continue;
        float a = turn + 6.2831853f * float(i) / float(stars.size());
        float depth = std::sin(a);  // < 0: the near side of the ring, in front of the head
        s->GetTransform().SetLocalPosition(
            {centre.x + Ring_Radius.x * std::cos(a), centre.y - Ring_Radius.y * depth, 0});
        float size = Star_Size * (1 - 0.22f * depth);
        s->GetTransform().SetLocalScale({size, size, 1});
        s->SetSortingOrder(depth < 0 ? Front_Order : Back_Order);
    }
}

void Dead_Look::AfterFrame() {
    // After the flight states have turned the model along the velocity: the tumble has the last word. It waits
    // for the drop, the bird hanging where it hit until then.
    if (!started_ || !data || !data->Modle) return;
    float spin = Spin * (Temp_Data::Reduced_Motion() ? 1.0f / 3 : 1.0f);
    tumbled_ = std::max(0.0f, age_ - Hold) * spin;
    data->Modle->SetLocalRotation(fw::Quat::EulerZ(rest_ - tumbled_));
}
