// The game's input action set "PlayerInput", built from the definition the game carries.
#pragma once

#include <memory>

#include "engine/input/InputActions.h"

class PlayerInput {
  public:
    PlayerInput();

    void Enable();
    void Disable();
    bool Valid() const { return asset_ != nullptr; }

    // The map "Player" and its four actions (null only if the definition were broken).
    fw::InputActionMap* Player = nullptr;
    fw::InputAction* Rise = nullptr;
    fw::InputAction* Glide = nullptr;
    fw::InputAction* Kong_ming_Light = nullptr;
    fw::InputAction* Li_Ren_lei = nullptr;

    static const char* Definition();
    // Reads the definition ahead, when a scene with a bird loads, so that the bird's first frame does not. A
    // broken definition says so when a bird makes its set.
    static void Prepare();

  private:
    std::shared_ptr<fw::InputActionAsset> asset_;
};
