/*
 * Answers what the platform can do, passes fullscreen, vibration and share requests to a
 * replaceable backend, and records pulses and shares stamped with game time. The calls work on one
 * state made on first use, which starts with the base Backend, so they can come before SetBackend.
 */
#include "engine/input/Device.h"

#include <algorithm>
#include <cstdio>

#include "engine/scene/World.h"

namespace fw {

namespace {

struct State {
    std::unique_ptr<Device::Backend> backend = std::make_unique<Device::Backend>();
    bool vibration = false;
    std::vector<Device::Pulse> pulses;
    std::vector<Device::Shared> shares;
};

State& S() {
    static State s;
    return s;
}

double Now() {
    // Without a current world, pulses and shares are stamped 0.
    World* w = World::CurrentOrNull();
    return w ? w->GameTime() : 0.0;
}

// A run may smash many things: the record keeps the latest.
constexpr size_t kMaxPulses = 1000;

}  // namespace

void Device::SetBackend(std::unique_ptr<Backend> backend) {
    // Null puts a base Backend in place, so the pointer can be used without a check.
    S().backend = backend ? std::move(backend) : std::make_unique<Backend>();
    // This replaces any choice made earlier with SetVibration.
    S().vibration = S().backend->VibrationByDefault();
}

bool Device::CanQuit() {
    return S().backend->CanQuit();
}
bool Device::CanFullscreen() {
    return S().backend->CanFullscreen();
}
bool Device::IsFullscreen() {
    return S().backend->IsFullscreen();
}
void Device::SetFullscreen(bool on) {
    if (CanFullscreen()) S().backend->SetFullscreen(on);
}

bool Device::CanVibrate() {
    return S().backend->CanVibrate();
}
bool Device::VibrationOn() {
    return S().vibration;
}
void Device::SetVibration(bool on) {
    S().vibration = on;
}

void Device::Vibrate(int milliseconds) {
    auto& s = S();
    if (!s.vibration) return;
    milliseconds = std::clamp(milliseconds, 1, 1000);
    // Recorded even when the backend cannot vibrate, with the clamped length: 0 becomes 1 and 5000
    // becomes 1000.
    s.pulses.push_back({Now(), milliseconds});
    if (s.pulses.size() > kMaxPulses) s.pulses.erase(s.pulses.begin());
    if (s.backend->CanVibrate()) s.backend->Vibrate(milliseconds);
}

const std::vector<Device::Pulse>& Device::Pulses() {
    return S().pulses;
}
void Device::ClearPulses() {
    S().pulses.clear();
}

void Device::Share(const std::string& text, const std::string& fragment) {
    bool offered = S().backend->Share(text, fragment);
    if (!offered) {
        // A share the backend did not take is printed instead, and still recorded, with offered
        // false.
        std::printf("%s %s\n", text.c_str(), fragment.c_str());
        std::fflush(stdout);
    }
    auto& list = S().shares;
    list.push_back({Now(), text, fragment, offered});
    if (list.size() > 20) list.erase(list.begin());
}

const std::vector<Device::Shared>& Device::Shares() {
    return S().shares;
}

}  // namespace fw
