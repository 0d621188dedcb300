// What touching a coin or a skill item does, whoever touches it: the bird, or the projectile it rides.
#pragma once

#include "engine/physics/Collider2D.h"

class PlayerDataController;

// Takes `other` if it is a coin (scores, with its sound) or a skill item (the bird has it, its HUD button shows,
// with its sound); false for anything else.
bool Take_Pickup(fw::Collider2D& other, PlayerDataController* bird);
