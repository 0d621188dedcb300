/*
 * Carries the input definition as JSON text and builds the bird's action set from it. The
 * constructor parses the text and looks up the map and its actions by name, leaving pointers null
 * where a step fails. The owner then calls Enable to start listening and Disable when it is done.
 */
#include "game/bird/PlayerInput.h"

// Space, the left mouse button and a touch are each bound to both Rise and Glide, so one press
// feeds both actions; Glide alone carries the Hold interaction. The action names must match the
// strings the constructor looks up, or the pointer for that action stays null.
const char* PlayerInput::Definition() {
    return R"json({
    "name": "PlayerInput",
    "maps": [
        {
            "name": "Player",
            "actions": [
                {"name": "Rise", "type": "Button", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
                {"name": "Glide", "type": "Button", "expectedControlType": "Button", "processors": "", "interactions": "Hold", "initialStateCheck": false},
                {"name": "Kong_ming_Light", "type": "Button", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
                {"name": "Li_Ren_lei", "type": "Button", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false}
            ],
            "bindings": [
                {"path": "<Keyboard>/space", "action": "Rise", "interactions": "", "processors": "", "groups": "", "isComposite": false, "isPartOfComposite": false},
                {"path": "<Mouse>/leftButton", "action": "Rise", "interactions": "", "processors": "", "groups": "", "isComposite": false, "isPartOfComposite": false},
                {"path": "<Touchscreen>/Press", "action": "Rise", "interactions": "", "processors": "", "groups": "", "isComposite": false, "isPartOfComposite": false},
                {"path": "<Keyboard>/space", "action": "Glide", "interactions": "", "processors": "", "groups": "", "isComposite": false, "isPartOfComposite": false},
                {"path": "<Mouse>/leftButton", "action": "Glide", "interactions": "", "processors": "", "groups": "", "isComposite": false, "isPartOfComposite": false},
                {"path": "<Touchscreen>/Press", "action": "Glide", "interactions": "", "processors": "", "groups": "", "isComposite": false, "isPartOfComposite": false},
                {"path": "<Keyboard>/p", "action": "Kong_ming_Light", "interactions": "", "processors": "", "groups": "", "isComposite": false, "isPartOfComposite": false},
                {"path": "<Keyboard>/o", "action": "Li_Ren_lei", "interactions": "", "processors": "", "groups": "", "isComposite": false, "isPartOfComposite": false}
            ]
        }
    ],
    "controlSchemes": []
})json";
}

// The result and the error text are both dropped here; the constructor reads the same text again
// through FromJson.
void PlayerInput::Prepare() {
    std::string error;
    fw::InputActionDefinition::Parse(Definition(), error);
}

PlayerInput::PlayerInput() {
    asset_ = fw::InputActionAsset::FromJson(Definition());
    // Valid reports only whether the asset exists. A missing map or action still passes it, so
    // users of the pointers test each one.
    if (!asset_) return;
    Player = asset_->FindActionMap("Player");
    if (!Player) return;
    Rise = Player->FindAction("Rise");
    Glide = Player->FindAction("Glide");
    Kong_ming_Light = Player->FindAction("Kong_ming_Light");
    Li_Ren_lei = Player->FindAction("Li_Ren_lei");
}

void PlayerInput::Enable() {
    if (asset_) asset_->Enable();
}
void PlayerInput::Disable() {
    if (asset_) asset_->Disable();
}
