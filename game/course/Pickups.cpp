/*
 * Sorts a touched collider by tag and applies the pick-up to the bird, the HUD and the sound
 * player. The pick-up's own Get_Acrion or Get_acion is called from here too. The bird and the HUD
 * are each optional, so a missing one skips only its own step.
 */
#include "game/course/Pickups.h"

#include "game/audio/Audio_Manager.h"
#include "game/bird/PlayerDataController.h"
#include "game/course/CoinController.h"
#include "game/course/ItemController.h"
#include "game/ui/UImanager.h"

bool Take_Pickup(fw::Collider2D& other, PlayerDataController* bird) {
    if (other.CompareTag("Item")) {
        auto* item = other.GetComponent<ItemController>();
        // A tagged item without its controller still counts as taken, so the caller stops looking
        // at it.
        if (!item) return true;
        auto* ui = UImanager::Instance.Get();
        if (item->Koming_Light) {
            if (bird) bird->Had_Item_孔明灯 = true;
            if (ui && ui->Komin_light_btn) ui->Komin_light_btn->SetActive(true);
            PlayEffect(Audio_Type::其它, "孔明灯");
        } else if (item->li_ren_lei) {
            if (bird) bird->Had_Item_离人泪 = true;
            if (ui && ui->li_ren_lei_btn) ui->li_ren_lei_btn->SetActive(true);
            PlayEffect(Audio_Type::其它, "离人泪");
        }
        item->Get_Acrion();
        return true;
    }
    if (other.CompareTag("Coin")) {
        if (auto* coin = other.GetComponent<CoinController>()) coin->Get_acion();
        PlayEffect(Audio_Type::其它, "康陶");
        return true;
    }
    return false;
}
