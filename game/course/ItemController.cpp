/*
 * Destroys a pick-up when it is taken or its x falls more than recycleOffset behind the bird's:
 * with 20 and the bird at 50, below x = 30.
 */
#include "game/course/ItemController.h"

#include "game/bird/PlayerDataController.h"
#include "game/run/Game_Manager.h"

void ItemController::OnFirstFrame() {
    Game_Manager* gm = Game_Manager::Instance.Get();
    if (gm && gm->Player) player = &gm->Player->GetTransform();
}

void ItemController::OnFrame() {
    if (Owner().PendingDestroy()) return;
    if (player && GetTransform().Position().x < player->Position().x - recycleOffset) GetWorld().Destroy(Owner());
}

void ItemController::Get_Acrion() {
    if (Owner().PendingDestroy()) return;
    GetWorld().Destroy(Owner());
}
