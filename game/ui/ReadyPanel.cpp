/*
 * Steps through bodies, hats and launchers, and hands the chosen set to the run. Each Step method
 * wraps its index, then an Update method shows the matching list entry and copies the index into
 * the typed value that Complite_Read uses. The first frame loads a challenge's loadout or the
 * saved one through these same steps.
 */
#include "game/ui/ReadyPanel.h"

#include "game/audio/Audio_Manager.h"
#include "game/run/Game_Manager.h"
#include "game/run/Run_Course.h"
#include "game/run/Temp_Data.h"
#include "game/core/Shown.h"

namespace {
// The second modulo is needed because % keeps the sign in C++: with 3 entries, stepping -1 from 0
// gives -1, then +3 gives 2. Stepping +1 from 2 gives 0. An empty list gives 0, which avoids
// dividing by zero.
int Wrap(int index, int direction, size_t count) {
    if (count == 0) return 0;
    int n = int(count);
    return ((index + direction) % n + n) % n;
}
void ShowOnly(std::vector<fw::Ref<fw::SceneObject>>& list, int index) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]) list[i]->SetActive(int(i) == index);
}
}  // namespace

void ReadyPanel::StepSkin(int direction) {
    skinIndex = Wrap(skinIndex, direction, SkinList.size());
    PlayEffect(Audio_Type::UI, "UI-按钮通用");
    UpdateSkins();
    UpdatePreview();
}

void ReadyPanel::StepWeapon(int direction) {
    PlayEffect(Audio_Type::UI, "UI-按钮通用");
    weaponIndex = Wrap(weaponIndex, direction, WeaponList.size());
    UpdateWeapons();
    UpdatePreview();
}

void ReadyPanel::StepLauncher(int direction) {
    faSheTaiIndex = Wrap(faSheTaiIndex, direction, FaSheTaiList.size());
    UpdateLaunchers();
}

void ReadyPanel::UpdateSkins() {
    ShowOnly(SkinList, skinIndex);
    // The index is cast straight to the enum, so SkinList must follow the order of PlayerSkinType.
    // The weapon list is bound to its enum in the same way.
    SkinType = PlayerSkinType(skinIndex);
}

void ReadyPanel::UpdateWeapons() {
    ShowOnly(WeaponList, weaponIndex);
    WeaponryType = PlayerWeaponryType(weaponIndex);
}

void ReadyPanel::UpdateLaunchers() {
    PlayEffect(Audio_Type::UI, "UI-按钮通用");
    ShowOnly(FaSheTaiList, faSheTaiIndex);
    I_FaSheTai = faSheTaiIndex;
}

// The gadget hat has one picture per body, so a change of either body or hat has to refresh the
// preview.
void ReadyPanel::UpdatePreview() {
    bool feather = SkinType == PlayerSkinType::S_羽身, wood = SkinType == PlayerSkinType::S_木身;
    bool straw = WeaponryType == PlayerWeaponryType::W_草帽, gadget = WeaponryType == PlayerWeaponryType::W_机关帽;
    SetShown(G_羽体, feather);
    SetShown(G_木体, wood);
    SetShown(G_羽体_翅膀, feather);
    SetShown(G_木体_翅膀, wood);
    SetShown(G_草帽, straw);
    SetShown(G_机关帽_羽体, gadget && feather);
    SetShown(G_机关帽_木体, gadget && wood);
}

void ReadyPanel::OnFirstFrame() {
    // A step of 0 moves nothing, but brings each index into its list's range and makes the shown
    // entry and typed value agree with it.
    StepSkin(0);
    StepWeapon(0);
    StepLauncher(0);
    fw::Ref<ReadyPanel> self = this;
    auto bind = [&](fw::Ref<fw::Button>& b, void (ReadyPanel::*step)(int), int direction) {
        if (b)
            b->onClick.AddListener([self, step, direction] {
                if (self) (self.Get()->*step)(direction);
            });
    };
    bind(Button_Up_身体, &ReadyPanel::StepSkin, 1);
    bind(Button_Down_身体, &ReadyPanel::StepSkin, -1);
    bind(Button_Up_装备, &ReadyPanel::StepWeapon, 1);
    bind(Button_Down_装备, &ReadyPanel::StepWeapon, -1);
    bind(Button_Up_发射台, &ReadyPanel::StepLauncher, 1);
    bind(Button_Down_发射台, &ReadyPanel::StepLauncher, -1);
    const Course_Plan& plan = Run_Course::Planned();
    if (plan.kind == Course_Plan::Kind::Challenge) {
        // A challenge is flown with the friend's loadout.
        StepSkin(int(plan.challenge.skin));
        StepWeapon(int(plan.challenge.weapon));
        StepLauncher(plan.challenge.shooter_id);
        for (auto* b : {&Button_Up_身体, &Button_Down_身体, &Button_Up_装备, &Button_Down_装备, &Button_Up_发射台,
                        &Button_Down_发射台})
            if (*b) (*b)->Owner().SetActive(false);
    } else if (auto* t = Temp_Data::Instance.Get()) {
        StepSkin(int(t->skin));
        StepWeapon(int(t->weapon));
        StepLauncher(t->shooter_id);
    } else {
        UpdateSkins();
        UpdateWeapons();
        UpdateLaunchers();
    }
}

// With no run manager the choice is still stored and the panel still closes.
void ReadyPanel::Complite_Read() {
    if (auto* g = Game_Manager::Instance.Get()) g->Set_Player_Equipment(SkinType, WeaponryType, I_FaSheTai);
    // The player's own choice stays what it was when a challenge chose for them.
    auto* t = Temp_Data::Instance.Get();
    if (t && Run_Course::Planned().kind != Course_Plan::Kind::Challenge) {
        t->skin = SkinType;
        t->weapon = WeaponryType;
        t->shooter_id = I_FaSheTai;
    }
    Owner().SetActive(false);
}
