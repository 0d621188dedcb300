// The measures of the obstacle templates that the pilot plans around as well (content/Autopilot.cpp).
#pragma once

namespace content::obstacle_layout {

// The plain pillar: its picture is a little wider than its collider (which the obstacle sizes to 1 × height) and
// its cap rises a little above it, so near misses stay misses.
constexpr float kPillarWidth = 1.15f;
constexpr float kPillarCapRise = 0.19f;

// The hammer is drawn at this scale; the arm turns about the hub at the top of the post.
constexpr float kHammerScale = 1.0f;
constexpr float kHammerHubHeight = 2.65f;  // above the base, before scaling
constexpr float kHammerHeadReach = 2.3f;   // hub to head centre, before scaling

// The crusher: the piston rods stand on y = ±7 and the heads' crushing faces rest at ±kCrusherRestFace, so an open
// crusher leaves the whole band free.
constexpr float kCrusherEdge = 7.0f;
constexpr float kCrusherRestFace = 6.2f;
constexpr float kCrusherHeadThickness = 0.7f;

}  // namespace content::obstacle_layout
