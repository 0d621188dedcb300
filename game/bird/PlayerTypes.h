// The bird's poses, bodies and hats, shared by the bird, the loadout and what carries it between scenes.
#pragma once

enum class PlayerStateType { Rise = 0, Fall = 1, Glide = 2, Sleep = 3 };

enum class PlayerSkinType { S_羽身 = 0, S_木身 = 1 };

enum class PlayerWeaponryType { W_机关帽 = 0, W_草帽 = 1 };
