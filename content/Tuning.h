// The authored numbers of a run, read from the tuning file the game carries.
#pragma once

#include <string_view>

namespace content {

struct Tuning {
    float Max_Length = 400;
    float groundTileLength = 20;
    int Get_item_score = 10, Fly_Score = 10, hit_obstac_score = 20, Take_car_score = 100;
    float Max_Pull_Length = 1.6f, bandMaxLength = 1.6f;
    float crossbowVelocity = 13, bombVelocity = 32, bombArmRange = 2;
    float Max_Shoot_Time = 2.4f, Fly_Normal_velocity = 6.5f, projectileMass = 0.55f, projectileGravity = 0;
    float birdMass = 1, lanternDuration = 3, rampageDuration = 3, birdRadius = 0.34f;
    float trackAngle = 18, trackStart = 6, trackEnd = 12, trackAll = 44, carMaxSpeed = 14, carAddSpeed = 6;
};

// Reads the tuning file's text; a malformed file or value is named in one error line and its defaults stay.
Tuning ParseTuning(std::string_view json);
// The game's own tuning file.
const Tuning& GameTuning();

}  // namespace content
