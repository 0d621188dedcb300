// The loadout and the two volumes, kept in memory from one scene to the next.
#pragma once

#include "game/bird/PlayerTypes.h"
#include "game/core/SigleManger.h"

class Temp_Data : public SigleManger_Mono<Temp_Data> {
    FW_COMPONENT(Temp_Data)
    Temp_Data() = default;

    PlayerSkinType skin = PlayerSkinType::S_羽身;
    PlayerWeaponryType weapon = PlayerWeaponryType::W_机关帽;
    int shooter_id = 0;
    float bgm_volum = 1;
    float sfx_volum = 1;

    // The first instance lives for the whole process; a duplicate in a later scene loses its behaviour.
    void OnFirstFrame() override;
};
