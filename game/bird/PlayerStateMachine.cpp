/*
 * Flies the bird through one current state at a time, each of which sets the physics body on entry
 * and puts back what it changed on exit. Physics steps push the bird and turn its model, frame
 * updates test whether the state is over, and the late update lets a raised skill flag take over.
 * A flight runs idle, rise, then glide or fall, and back to rise on a press. States share no data
 * directly: they meet through the flags and Cur_Fall_Speed in PlayerDataController, and through
 * Game_Manager's on_fly and stop_follow.
 */
#include "game/bird/PlayerStateMachine.h"

#include <algorithm>

#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Log.h"
#include "engine/scene/Random.h"
#include "game/audio/Audio_Manager.h"
#include "game/background/BackGrpund_Manager.h"
#include "game/bird/Koming_light_control.h"
#include "game/run/Collider_Control.h"
#include "game/run/Game_Manager.h"

using fw::Vec2;
using fw::Vec3;

namespace {
// Null while no manager is registered, so callers test the result before using it.
Game_Manager* Manager() {
    return Game_Manager::Instance.Get();
}
void SetOnFly(bool on) {
    if (auto* g = Manager()) g->on_fly = on;
}
void TrailOff(const fw::Ref<fw::TrailRenderer>& t) {
    // Emission stops before the clear, so no new piece of trail follows the wiped one.
    if (!t) return;
    t->SetEmitting(false);
    t->Clear();
}
// The +x (or +y) direction turned about z by a random angle from −90° to 90°.
Vec3 RandomTurn(Vec3 axis) {
    // The turn never passes a right angle, so the result keeps a part of zero or more along the
    // axis. For {1, 0, 0} and 60° it is about {0.5, 0.87, 0}: still to the right, at worst
    // straight along the edge.
    float a = fw::Random::Range(-90, 90);
    return fw::Quat::EulerZ(a) * axis;
}
// How far the bird's picture reaches from its position, whichever way it points: every active sprite under the
// model, centre offset plus half its diagonal; the collider's radius when nothing is drawn.
float PictureReach(const PlayerDataController& d, const fw::SceneObject& bird) {
    Vec3 at = bird.GetTransform().Position();
    float reach = 0;
    if (d.Modle)
        for (const fw::SpriteRenderer* s : d.Modle->Owner().GetComponentsInChildren<fw::SpriteRenderer>()) {
            if (!s->Enabled() || !s->GetSprite().Valid()) continue;
            fw::Rect b = s->Bounds();
            Vec2 centre{b.x + b.width / 2, b.y + b.height / 2};
            // Distance plus half the diagonal bounds the sprite at any rotation, so the reach
            // holds while the model turns. A sprite drawn 3 × 4 with its centre 0.5 away reaches
            // 0.5 + 5 / 2 = 3.
            reach = std::max(reach, fw::Distance(centre, at.XY()) + s->DrawnSize().Length() / 2);
        }
    // With no circle collider either, the reach stays 0 and the edges are tested against the
    // bird's position alone.
    if (reach == 0)
        if (const auto* c = bird.GetComponent<fw::CircleCollider2D>()) reach = c->Radius();
    return reach;
}
}  // namespace

// --- machine -----------------------------------------------------------------------------------------------

void PlayerStateMachine::OnFirstFrame() {
    // The data must be found before any state is built, since the state constructor reads the body
    // through it. Without it the table stays empty and Take_Tuning does nothing.
    _data = GetComponent<PlayerDataController>();
    if (!_data) return;
    StateTable.clear();
    AddState<PlayerRiseState>(*this);
    AddState<PlayerFallState>(*this);
    AddState<PlayerGlideState>(*this);
    AddState<PlayerDeadState>(*this);
    AddState<Player_Koming_Light_State>(*this);
    AddState<Player_Li_Ren_Lei_State>(*this);
    AddState<PlayerIdleState>(*this);
    // Idle comes after the whole table is built: each constructor sets the body's gravity, and
    // idle's zero has to be the last word.
    SwitchState<PlayerIdleState>();
}

void PlayerStateMachine::Take_Tuning() {
    if (!_data) return;
    // The cast holds because OnFirstFrame puts nothing but PlayerBaseState types in the table; the
    // virtual call then reaches each state's own values too.
    for (auto& [type, state] : StateTable) static_cast<PlayerBaseState&>(*state).Copy_Tuning();
    // A glide keeps its own gravity until it ends, and its exit takes the new fall speed then.
    PlayerDataController& d = *_data;
    IFiniteStateMachine* now = CurrentState();
    if (now == GetState<PlayerGlideState>()) return;
    d.Cur_Fall_Speed = d.FallSpeed * d.Fall_Speed_Precent;
    bool falling = now == GetState<PlayerRiseState>() || now == GetState<PlayerFallState>();
    // Only rise and fall take the new gravity now. Idle, the skills and death run on a gravity of
    // their own; the lantern picks up the new Cur_Fall_Speed when it exits.
    if (falling && d.Rb) d.Rb->SetGravityScale(d.Cur_Fall_Speed);
}

// --- base --------------------------------------------------------------------------------------------------

PlayerBaseState::PlayerBaseState(PlayerStateMachine& machine) : playerStateMachine_(&machine), Rb(machine.Data()->Rb) {
    // Runs first because the gravity set below uses the InitGravityScale it fills in.
    PlayerBaseState::Copy_Tuning();
    if (Rb) Rb->SetGravityScale(InitGravityScale);
}

void PlayerBaseState::Copy_Tuning() {
    const PlayerDataController& d = Data();
    InitGravityScale = d.FallSpeed * 0.1f;
    GlideGravityScale = d.GlideFallSpeed * 0.1f;
    ForwardSpeed = d.ForwardSpeed;
}

void PlayerBaseState::MoveForward() {
    // The vertical speed is passed through untouched, so gravity and flap impulses still shape the
    // arc while the forward speed is renewed at each step.
    if (Rb) Rb->SetVelocity({ForwardSpeed, Rb->Velocity().y});
}

void PlayerBaseState::Update_modle_direct() {
    auto& d = Data();
    if (!d.Modle || !Rb) return;
    Vec3 r = d.Modle->Right();
    Vec2 v2 = Rb->Velocity();
    Vec3 v{v2.x, v2.y, 0};
    // Clamped so that a long step lands on the velocity instead of overshooting it.
    float t = fw::Clamp01(5.0f * fw::Time::FrameTime());
    // The velocity is not normalised, so a faster bird turns sooner. With t = 0.1, a model
    // pointing at (0, 1) and a velocity of (10, 0), the blend is (1, 0.9): about 48° turned in one
    // step.
    d.Modle->SetRight(r + (v - r) * t);
}

void PlayerBaseState::OnFixedUpdate() {
    MoveForward();
    Update_modle_direct();
}

void PlayerBaseState::OnLateUpdate() {
    auto& d = Data();
    // If both flags are up the lantern goes first. It ignores this switch while it runs and lowers
    // only its own flag, so a rampage flag still raised is taken up by the flying state that
    // follows.
    if (d.On_State_孔明灯)
        Machine().SwitchState<Player_Koming_Light_State>();
    else if (d.On_State_离人泪)
        Machine().SwitchState<Player_Li_Ren_Lei_State>();
}

// --- idle --------------------------------------------------------------------------------------------------

void PlayerIdleState::OnEnter() {
    PlayerBaseState::OnEnter();
    SetOnFly(false);
    if (Rb) Rb->SetGravityScale(0);
    // With no collider and no gravity the bird touches nothing and does not sink while it is
    // carried.
    if (auto* c = Machine().GetComponent<fw::Collider2D>()) c->SetEnabled(false);
}

void PlayerIdleState::OnUpdate() {
    // Pins the bird to its parent's origin every frame, undoing whatever the body moved in
    // between.
    Machine().GetTransform().SetLocalPosition({0, 0, 0});
}

void PlayerIdleState::OnExit() {
    auto& d = Data();
    // Trails drawn during the ride are wiped so that the flight starts without a streak behind it.
    TrailOff(d.trail_Shoot);
    TrailOff(d.trail_glide_1);
    TrailOff(d.trail_glide_2);
    SetOnFly(true);
    if (Rb) Rb->SetGravityScale(InitGravityScale);
    if (auto* c = Machine().GetComponent<fw::Collider2D>()) c->SetEnabled(true);
}

// --- rise --------------------------------------------------------------------------------------------------

PlayerRiseState::PlayerRiseState(PlayerStateMachine& machine) : PlayerBaseState(machine) {
    // Called again here because a base constructor cannot reach an override; without it the rise
    // values would stay unset.
    Copy_Tuning();
}

void PlayerRiseState::Copy_Tuning() {
    PlayerBaseState::Copy_Tuning();
    _riseForce = Data().RiseForce;
    _riseInterval = Data().RiseInterval;
}

void PlayerRiseState::OnEnter() {
    PlayerBaseState::OnEnter();
    Data().ChangePlayerAnimation(PlayerStateType::Rise);
    Flap();
}

void PlayerRiseState::Flap() {
    // The press that caused this flap must be seen released before another one counts, so holding
    // the button gives a single flap.
    _releasedSinceFlap = false;
    if (Rb) {
        // Zeroing first gives each flap the same climb, however fast the bird was falling. The
        // forward speed lost here returns with the next MoveForward.
        Rb->SetVelocity({0, 0});
        Rb->AddImpulse({0, _riseForce});
    }
    switch (Data().SkinType) {
        case PlayerSkinType::S_羽身:
            PlayEffect(Audio_Type::角色, "燕叽-拍打翅膀（羽）");
            break;
        case PlayerSkinType::S_木身:
            PlayEffect(Audio_Type::角色, "燕叽-拍打翅膀（木）");
            break;
    }
}

void PlayerRiseState::OnUpdate() {
    auto& d = Data();
    // A fresh tap while still climbing flaps again: players tap in quick bursts and expect each tap to count.
    if (!d.IsRise) _releasedSinceFlap = true;
    // Needs both a release and 0.08 s since the last flap. The start time is reset by hand because
    // the state is not entered again, so the next gap is measured from this flap.
    if (d.IsRise && _releasedSinceFlap && StateDuration() >= 0.08f) {
        _stateStartTime = float(fw::Time::GameTime());
        Flap();
        return;
    }
    // The climb is over at its top, where the vertical speed is no longer positive. A glide button
    // held by then leads straight into a glide.
    if (Rb && Rb->Velocity().y <= 0) {
        if (d.IsGlide)
            Machine().SwitchState<PlayerGlideState>();
        else
            Machine().SwitchState<PlayerFallState>();
    }
}

void PlayerRiseState::OnExit() {
    // Lowered so that a button still held does not make the fall flap again in its first frame.
    Data().IsRise = false;
}

// --- fall --------------------------------------------------------------------------------------------------

PlayerFallState::PlayerFallState(PlayerStateMachine& machine) : PlayerBaseState(machine) {
    Copy_Tuning();
}

void PlayerFallState::Copy_Tuning() {
    PlayerBaseState::Copy_Tuning();
    _fallSpeed = Data().FallSpeed;
}

void PlayerFallState::OnEnter() {
    // No gravity is set here: the fall runs on what the previous state's exit left on the body.
    PlayerBaseState::OnEnter();
    Data().ChangePlayerAnimation(PlayerStateType::Fall);
}

void PlayerFallState::OnUpdate() {
    // Only a flap is read here. A glide press during a fall has its effect at the top of the next
    // rise, if the flag is still up.
    if (Data().IsRise) Machine().SwitchState<PlayerRiseState>();
}

// --- glide -------------------------------------------------------------------------------------------------

PlayerGlideState::PlayerGlideState(PlayerStateMachine& machine) : PlayerBaseState(machine) {
    Copy_Tuning();
}

void PlayerGlideState::Copy_Tuning() {
    PlayerBaseState::Copy_Tuning();
    _glideDuration = Data().GlideDuration;
    _glideFallSpeed = Data().GlideFallSpeed;
    _glideForwardSpeed = Data().GlideForwardSpeed;
}

void PlayerGlideState::OnEnter() {
    PlayerBaseState::OnEnter();
    auto& d = Data();
    // Stops the climb or drop at once, so the glide sinks from rest under its own gravity.
    if (Rb) Rb->SetVelocity({0, 0});
    d.Cur_Fall_Speed = d.GlideFallSpeed * d.Fall_Speed_Precent;
    if (Rb) Rb->SetGravityScale(d.Cur_Fall_Speed);
    for (auto* t : {&d.trail_glide_1, &d.trail_glide_2})
        if (*t) {
            (*t)->Clear();
            (*t)->SetEmitting(true);
        }
}

void PlayerGlideState::OnFixedUpdate() {
    // A glide keeps the bird's forward speed: the glide forward speed is tuning that no flight rule reads.
    MoveForward();
    Update_modle_direct();
    Data().ChangePlayerAnimation(PlayerStateType::Glide);
}

void PlayerGlideState::OnUpdate() {
    // A rise press does not cut a glide short; if the flag is still up when the glide ends, the
    // fall turns it into a flap.
    if (StateDuration() >= _glideDuration || !Data().IsGlide) Machine().SwitchState<PlayerFallState>();
}

void PlayerGlideState::OnExit() {
    auto& d = Data();
    TrailOff(d.trail_glide_1);
    TrailOff(d.trail_glide_2);
    // Lowered even when time ran out with the button held, so another glide needs a new press.
    d.IsGlide = false;
    // Restores the shared fall speed as well as the body's gravity, because the lantern's exit
    // reads it later.
    d.Cur_Fall_Speed = d.FallSpeed * d.Fall_Speed_Precent;
    if (Rb) Rb->SetGravityScale(d.Cur_Fall_Speed);
}

// --- dead --------------------------------------------------------------------------------------------------

void PlayerDeadState::OnEnter() {
    PlayerBaseState::OnEnter();
    SetOnFly(false);
    PlayEffect(Audio_Type::角色, "燕叽-撞击后坠落");
    ForwardSpeed = 0;
    stop_time = 0;
}

void PlayerDeadState::OnUpdate() {
    stop_time += fw::Time::FrameTime();
    if (stop_time < 0.3f) {
        // Repeated each frame, since gravity would otherwise start the drop before the 0.3 s are
        // over.
        if (Rb) Rb->SetVelocity({0, 0});
    } else if (!on_stop) {
        // Marks the pop as done, so the upward impulse is given once and not on each later frame.
        on_stop = true;
        if (Rb) {
            Rb->AddImpulse({0, 6});
            Rb->SetGravityScale(2);
        }
    }
}

// --- lantern -----------------------------------------------------------------------------------------------

void Player_Koming_Light_State::OnEnter() {
    PlayerBaseState::OnEnter();
    auto& d = Data();
    Cur_Duration = d.State_Duration_孔明灯;
    if (Rb) {
        // Dropping the vertical speed and the gravity keeps the path level, while the inherited
        // physics step still moves the bird forward.
        Rb->SetVelocity({Rb->Velocity().x, 0});
        Rb->SetGravityScale(0);
    }
    // Without a template the bird still flies level; the exit must not release an older lantern again.
    d.konmin_item = nullptr;
    auto* g = Manager();
    if (g && g->koming_prefab) {
        // Made where the bird is, so it never shows elsewhere before it hangs itself on the bird.
        const fw::Transform& prefab = g->koming_prefab->GetTransform();
        fw::SceneObject& lantern = Machine().GetWorld().Instantiate(
            g->koming_prefab->Owner(), Machine().GetTransform().Position(), prefab.Rotation());
        d.konmin_item = lantern.GetComponent<Koming_light_control>();
    } else
        fw::Log::Warning("Player_Koming_Light_State: Game_Manager has no koming_prefab; no lantern is shown");
}

void Player_Koming_Light_State::OnUpdate() {
    Cur_Duration -= fw::Time::FrameTime();
    // Time is tested before the press, so a press in the very frame the lantern runs out first
    // leads to a fall.
    if (Cur_Duration <= 0)
        Machine().SwitchState<PlayerFallState>();
    else if (Data().IsRise)
        Machine().SwitchState<PlayerRiseState>();
}

void Player_Koming_Light_State::OnExit() {
    auto& d = Data();
    if (Rb) Rb->SetGravityScale(d.Cur_Fall_Speed);
    // Must be lowered, or the next flying state's late update would start the lantern again.
    d.On_State_孔明灯 = false;
    if (d.konmin_item) d.konmin_item->Exit_Player();
}

// --- rampage -----------------------------------------------------------------------------------------------

void Player_Li_Ren_Lei_State::OnEnter() {
    PlayerBaseState::OnEnter();
    auto& d = Data();
    SetOnFly(false);
    Cur_Duration = d.State_Duration_离人泪;
    if (auto* g = Manager()) g->stop_follow = true;
    Vec2 p = fw::Random::InsideUnitCircle();
    // A sample almost at the centre has no usable direction and becomes zero rather than being
    // divided by a tiny length.
    Cur_Direct = p.Length() > 0.00001f ? Vec3(p.Normalized(), 0) : Vec3{};
    // The state object is reused, so the mark left by an earlier rampage has to be cleared.
    on_back = false;
    if (auto* c = Machine().GetComponent<Collider_Control>()) c->Can_Hit = true;
    if (Rb) Rb->SetGravityScale(0);
}

void Player_Li_Ren_Lei_State::OnFixedUpdate() {
    auto& d = Data();
    float speed = d.ForwardSpeed * 5;
    if (Rb) Rb->SetVelocity(Cur_Direct.XY() * speed);
    auto* g = Manager();
    auto* bg = BackGrpund_Manager::Instance.Get();
    if (g && g->Camera_Root && bg) {
        // The view's edges as the player sees them: the rig's position ± half the view. The bird turns before
        // this step would carry any of its picture across one, so all of it stays on the screen.
        Vec3 rig = g->Camera_Root->Position();
        float reach = PictureReach(d, Machine().Owner());
        // Screen_size is used as a full width and Screen_Height as a half height. With a width of
        // 20, a reach of 1 and the rig at x = 100, the bird's position may range from 91 to 109.
        float halfW = 0.5f * bg->Screen_size - reach, halfH = bg->Screen_Height - reach;
        Vec2 at = Machine().GetTransform().Position().XY();
        float travel = speed * fw::Time::FrameTime();
        // Which edge this step would cross along `dir`: +1 for the left or bottom, −1 for the right or top.
        auto beyond = [&](Vec3 dir, int& side, int& upDown) {
            Vec2 next = at + dir.XY() * travel;
            side = next.x < rig.x - halfW ? 1 : next.x > rig.x + halfW ? -1 : 0;
            upDown = next.y < rig.y - halfH ? 1 : next.y > rig.y + halfH ? -1 : 0;
        };
        int side = 0, upDown = 0;
        beyond(Cur_Direct, side, upDown);
        // The sign points back into the view. At x = 108.5 with the limit at 109, a step of 1 to
        // the right gives −1, so the new direction is drawn around left.
        if (side != 0) Cur_Direct = RandomTurn({float(side), 0, 0});
        if (upDown != 0) Cur_Direct = RandomTurn({0, float(upDown), 0});
        // A direction drawn for one edge must not carry the bird through another (in a corner, say).
        int side2 = 0, upDown2 = 0;
        beyond(Cur_Direct, side2, upDown2);
        // Mirrors only a direction that leads outward; a bird already past the edge but heading
        // back in is left alone. In the top right corner the second draw is around down and may
        // still lean right, which this flips to left.
        if (side2 != 0 && Cur_Direct.x * float(side2) < 0) Cur_Direct.x = -Cur_Direct.x;
        if (upDown2 != 0 && Cur_Direct.y * float(upDown2) < 0) Cur_Direct.y = -Cur_Direct.y;
        // The first test is enough to decide: when it finds no edge, the direction is unchanged
        // and the second test finds none either.
        if ((side != 0 || upDown != 0) && Rb) Rb->SetVelocity(Cur_Direct.XY() * speed);
    }
    // Once the return has begun, OnUpdate eases the model and this must not snap it back.
    if (!on_back && d.Modle) d.Modle->SetRight(Cur_Direct);
}

void Player_Li_Ren_Lei_State::OnUpdate() {
    auto& d = Data();
    Cur_Duration -= fw::Time::FrameTime();
    // The last second is the return: the bird is led from where it is to the camera rig, and its
    // model back to facing right.
    if (Cur_Duration <= 1) {
        fw::Transform& t = Machine().GetTransform();
        if (!on_back) {
            on_back = true;
            Cur_point = t.Position();
        }
        // Grows from 0 to 1 over that second: with 0.25 s left it is 0.75.
        float k = fw::Clamp01(1 - Cur_Duration);
        if (d.Modle) d.Modle->SetRight(Cur_Direct + (Vec3{1, 0, 0} - Cur_Direct) * k);
        auto* g = Manager();
        // The rig's position is read anew each frame, so the path ends where the rig is then. It
        // is set before the switch below, so the fall starts from that point.
        if (g && g->Camera_Root) t.SetPosition(Cur_point + (g->Camera_Root->Position() - Cur_point) * k);
        if (Cur_Duration <= 0) {
            Machine().SwitchState<PlayerFallState>();
            return;
        }
    }
    // Repeats the sound about once a second.
    _sfxTimer -= fw::Time::FrameTime();
    if (_sfxTimer <= 0) {
        _sfxTimer = 1.0f;
        PlayEffect(Audio_Type::其它, "通用-破风声");
    }
}

void Player_Li_Ren_Lei_State::OnExit() {
    auto& d = Data();
    SetOnFly(true);
    if (Rb) {
        // Sheds the fivefold speed; the next state's physics step brings back the normal forward
        // speed.
        Rb->SetVelocity({0, 0});
        Rb->SetGravityScale(1);
    }
    // Following, hitting and the skill flag are all undone here, so they are restored whichever
    // state comes next.
    if (auto* g = Manager()) g->stop_follow = false;
    if (auto* c = Machine().GetComponent<Collider_Control>()) c->Can_Hit = false;
    d.On_State_离人泪 = false;
}
