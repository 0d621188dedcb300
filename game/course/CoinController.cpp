#include "game/course/CoinController.h"

#include "game/bird/PlayerDataController.h"
#include "game/course/Coin_Pop.h"
#include "game/run/Game_Manager.h"

void CoinController::OnFirstFrame() {
    Game_Manager* gm = Game_Manager::Instance.Get();
    if (gm && gm->Player) player = &gm->Player->GetTransform();
}

void CoinController::OnFrame() {
    if (Owner().PendingDestroy()) return;
    if (player && GetTransform().Position().x < player->Position().x - recycleOffset) GetWorld().Destroy(Owner());
}

void CoinController::Get_acion() {
    // The bird and the projectile can both touch a coin in one physics step: it pays once.
    if (Owner().PendingDestroy()) return;
    Game_Manager* gm = Game_Manager::Instance.Get();
    if (gm) gm->Add_Score(float(gm->Get_item_score), true);
    if (pop && gm) pop->Show(gm->Get_item_score);
    GetWorld().Destroy(Owner());
}
