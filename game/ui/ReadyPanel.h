// The loadout: body, hat and launcher, each stepped with a pair of arrows that wrap around, and a preview.
#pragma once

#include "engine/ui/Button.h"
#include "engine/scene/World.h"
#include "game/bird/PlayerTypes.h"

class ReadyPanel : public fw::Behaviour {
    FW_COMPONENT(ReadyPanel)
    ReadyPanel() = default;

    PlayerSkinType SkinType = PlayerSkinType::S_羽身;
    std::vector<fw::Ref<fw::SceneObject>> SkinList;
    int skinIndex = 0;
    fw::Ref<fw::Button> Button_Up_身体, Button_Down_身体;
    PlayerWeaponryType WeaponryType = PlayerWeaponryType::W_机关帽;
    std::vector<fw::Ref<fw::SceneObject>> WeaponList;
    int weaponIndex = 0;
    fw::Ref<fw::Button> Button_Up_装备, Button_Down_装备;
    int I_FaSheTai = 0;
    std::vector<fw::Ref<fw::SceneObject>> FaSheTaiList;
    int faSheTaiIndex = 0;
    fw::Ref<fw::Button> Button_Up_发射台, Button_Down_发射台;
    fw::Ref<fw::SceneObject> G_羽体, G_木体, G_羽体_翅膀, G_木体_翅膀, G_草帽, G_机关帽_羽体, G_机关帽_木体;

    void OnFirstFrame() override;
    // Confirms the choice: the run manager builds the launcher and dresses the bird.
    void Complite_Read();

    void StepSkin(int direction);
    void StepWeapon(int direction);
    void StepLauncher(int direction);

  private:
    void UpdateSkins();
    void UpdateWeapons();
    void UpdateLaunchers();
    void UpdatePreview();
};
