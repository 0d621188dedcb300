// The pieces the scenes are made of, shared by the menu, the run and the development scene.
#pragma once

#include "content/SceneKit.h"
#include "content/Tuning.h"

#include <memory>
#include <vector>

#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"

class PlayerDataController;
class BackGrpund_Manager;
class Game_Manager;
class UImanager;
class ReadyPanel;
class Shooter_Control;
class Shoot_Arrow;
class Shoot_Stone;
class Shoot_Item;
class SettingPanel;
class EndPanel;
class PlayerDataSettings;
class Koming_light_control;
class Trail_Line;
class PlayerSOData;
class ObstacleManager;

namespace content {

// The bird, tagged "Player", with its body, collider, behaviours, two looks with four poses each, three hats
// and three trails; hidden poses until the loadout shows one.
PlayerDataController& BuildBird(fw::World& w, const Tuning& t, fw::Vec3 at);
// The camera rig with the main camera at (0, 0, −10) inside it and the sky backdrop it carries.
fw::Transform& BuildCameraRig(fw::World& w, fw::Transform*& backdrop);
// Three layers of scenery with clouds, as children of the background manager.
BackGrpund_Manager& BuildBackground(fw::World& w);
// Sky, hills and town standing still behind a menu.
void BuildMenuBackdrop(fw::World& w);

// Screens on a canvas (their objects are named after the fields that reference them).
UImanager& BuildHud(fw::World& w, fw::Canvas& canvas, fw::SceneObject& settingsPanel, PlayerDataController* bird);
fw::SceneObject& BuildSettingsPanel(fw::World& w, fw::Canvas& canvas, bool inRun);
ReadyPanel& BuildLoadoutPanel(fw::World& w, fw::Canvas& canvas, size_t launcherCount);
// The flight tuning panel and its button; unless `always`, the button shows only while the settings' developer
// switch is on.
PlayerDataSettings& BuildTuningPanel(fw::World& w, fw::Canvas& canvas, PlayerDataController& bird, bool always);
void BuildMainMenu(fw::World& w, fw::Canvas& canvas, fw::SceneObject& settingsPanel);
// The day's course, ghosts and challenges on the screens (content/Course_Screens.cpp).
void BuildGhost(fw::World& w, fw::Transform& hud);
void BuildChallengeLine(fw::World& w, fw::Transform& card, EndPanel& ep);
void BuildDailyEntry(fw::World& w, fw::Transform& menu);
void BuildTopBoard(fw::World& w, fw::Canvas& overlay, fw::Transform& bestPlaque);
// The first-run hint: the hand beside the launcher in the world, the tap and hold cards on the HUD's canvas.
void BuildFirstRunHint(fw::World& w, fw::Canvas& canvas);

// Templates.
Shooter_Control& SlingshotTemplate(fw::World& w, const Tuning& t);
// The crossbow and the bomb thrower; the bomb thrower's press point is authored in world units, so it is told
// where the run will place it.
Shoot_Arrow& CrossbowTemplate(fw::World& w, const Tuning& t);
Shoot_Stone& BombThrowerTemplate(fw::World& w, const Tuning& t, fw::Vec3 launchAt);
// The projectile every launcher carries, with the bird riding on it, at a point of the launcher.
Shoot_Item& AddProjectile(fw::World& w, fw::Transform& parent, const Tuning& t, fw::Vec3 at);
// The dotted path a launcher previews its throw with, drawn in its own object's space ("Shoot_Line").
fw::LineRenderer& PreviewLine(fw::World& w, fw::Transform& parent, fw::Vec3 at);
fw::SceneObject& CoinTemplate(fw::World& w);
fw::SceneObject& ItemTemplate(fw::World& w, bool lantern);
fw::SceneObject& GroundTemplate(fw::World& w, const Tuning& t);
Koming_light_control& LanternTemplate(fw::World& w);
Trail_Line& FinaleTemplate(fw::World& w, const Tuning& t);
// The fireworks over the city that a won run sets off ("Celebration").
void BuildCelebration(fw::World& w);
// The obstacle templates at the positions the corridor generator expects: 0 a stone pillar, 1 a hammer, 2 the
// full-height crusher, 3 a water wheel.
std::vector<fw::SceneObject*> ObstacleTemplates(fw::World& w);
// Gives the generator those templates and the course's obstacle tuning, and turns obstacles on.
void AuthorObstacles(fw::World& w, ObstacleManager& om);
// A picture as a flat two-triangle mesh around its pivot, texture coordinates spanning the picture; `size` in world
// units (the picture's own size when zero).
fw::Mesh SpriteMesh(const fw::Sprite& sprite, fw::Vec2 size = {});

// The tuning table the bird reads.
std::shared_ptr<const PlayerSOData> BirdTable();

}  // namespace content
