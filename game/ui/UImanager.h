// The HUD's widgets and the end panel.
#pragma once

#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/SigleManger.h"

class EndPanel;

// EndPanel is only declared above, so code that calls through end_panel must include its own
// header.
class UImanager : public SigleManger_Mono<UImanager> {
    FW_COMPONENT(UImanager)
    UImanager() = default;

    fw::Ref<fw::Slider> Game_slider;
    fw::Ref<fw::Image> Game_slider_fill;
    fw::Ref<fw::SceneObject> Komin_light_btn;
    fw::Ref<fw::SceneObject> li_ren_lei_btn;
    fw::Ref<EndPanel> end_panel;
    fw::Ref<fw::Text> Scroe_txt;

    void OnFrame() override;
    // True opens the win view, false the failed one; without an end_panel nothing happens.
    void Open_Over_panel(bool is_wine);
};
