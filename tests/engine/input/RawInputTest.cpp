#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Device.h"
#include "engine/input/Input.h"

using namespace fw;

namespace {

// What button 0 reported in each of a run of frames, as "D" (went down), "U" (went up), "H" (held) or "-".
std::string Frame() {
    Input::BeginFrame();
    std::string s;
    if (Input::GetMouseButtonDown(0)) s += "D";
    if (Input::GetMouseButtonUp(0)) s += "U";
    if (Input::GetMouseButton(0)) s += "H";
    return s.empty() ? "-" : s;
}

}  // namespace

TEST(RawInput, PointerDownAndUpLandInTheirFramesForMouseAndTouch) {
    struct Device {
        const char* name;
        void (*down)(Vec2);
        void (*up)(Vec2);
    };
    const Device devices[] = {
        {"mouse", [](Vec2 p) { Input::MouseButton(0, true, p); }, [](Vec2 p) { Input::MouseButton(0, false, p); }},
        {"touch", [](Vec2 p) { Input::TouchDown(7, p); }, [](Vec2 p) { Input::TouchUp(7, p); }},
    };
    for (auto& d : devices) {
        SCOPED_TRACE(d.name);
        Input::Reset();
        std::vector<std::string> frames;
        frames.push_back(Frame());
        d.down({100, 50});
        frames.push_back(Frame());
        frames.push_back(Frame());
        d.up({120, 60});
        frames.push_back(Frame());
        frames.push_back(Frame());
        d.down({1, 2});
        d.up({3, 4});  // a tap between two frames
        frames.push_back(Frame());
        frames.push_back(Frame());
        EXPECT_EQ(frames, (std::vector<std::string>{"-", "DH", "H", "U", "-", "DU", "-"}));
        EXPECT_EQ(Input::MousePosition(), (Vec2{3, 4}));
        EXPECT_EQ(Input::PrimaryPressCount(), 2u);
    }
}

TEST(RawInput, FirstTouchIsThePrimaryPointerAndASecondIsIgnored) {
    Input::Reset();
    Input::TouchDown(1, {10, 10});
    EXPECT_EQ(Frame(), "DH");
    Input::TouchDown(2, {500, 500});
    Input::TouchMove(2, {510, 510});
    EXPECT_EQ(Frame(), "H");
    EXPECT_EQ(Input::MousePosition(), (Vec2{10, 10}));
    Input::TouchMove(1, {20, 30});
    Frame();
    EXPECT_EQ(Input::MousePosition(), (Vec2{20, 30}));
    ASSERT_EQ(Input::Touches().size(), 2u);
    EXPECT_EQ(Input::Touches()[0].id, 1);
    Input::TouchUp(2, {510, 510});  // the second finger lifting is no release
    EXPECT_EQ(Frame(), "H");
    Input::TouchUp(1, {20, 30});
    EXPECT_EQ(Frame(), "U");
    EXPECT_FALSE(Input::TouchActive());
    // The mouse's own button is not the touch's, and a touch is not the mouse's.
    Input::TouchDown(4, {1, 1});
    Input::BeginFrame();
    EXPECT_TRUE(Input::TouchPressControl().down);
    EXPECT_FALSE(Input::MouseControl(0).held);
}

TEST(RawInput, KeysTextAndFocus) {
    Input::Reset();
    Input::KeyDown(Key::Space);
    Input::KeyDown(Key::Space);  // key repeat is no new press
    Input::TextTyped("7.");
    Input::TextTyped("5");
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
    EXPECT_TRUE(Input::GetKey(Key::Space));
    EXPECT_EQ(Input::TypedText(), "7.5");
    Input::MouseButton(0, true, {1, 1});
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyDown(Key::Space));
    EXPECT_EQ(Input::TypedText(), "");
    EXPECT_EQ(Input::FocusEvent(), 0);
    // Losing focus lets go of everything held, so nothing sticks while the player is away.
    Input::FocusChanged(false);
    Input::BeginFrame();
    EXPECT_EQ(Input::FocusEvent(), -1);
    EXPECT_FALSE(Input::HasFocus());
    EXPECT_TRUE(Input::GetKeyUp(Key::Space));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    Input::FocusChanged(true);
    Input::BeginFrame();
    EXPECT_EQ(Input::FocusEvent(), 1);
    Input::BeginFrame();
    EXPECT_EQ(Input::FocusEvent(), 0);
    // Away and back between two frames (a page hidden and shown, no frame meanwhile): the loss is what counts.
    Input::FocusChanged(false);
    Input::FocusChanged(true);
    Input::BeginFrame();
    EXPECT_EQ(Input::FocusEvent(), -1);
    EXPECT_TRUE(Input::HasFocus());
}

namespace {
// A device that says what was asked of it.
struct FakeDevice final : fw::Device::Backend {
    bool phone;
    bool full = false;
    std::vector<int>* pulses;
    FakeDevice(bool p, std::vector<int>* out) : phone(p), pulses(out) {}
    bool CanFullscreen() const override { return true; }
    bool IsFullscreen() const override { return full; }
    void SetFullscreen(bool on) override { full = on; }
    bool CanVibrate() const override { return phone; }
    bool VibrationByDefault() const override { return phone; }
    void Vibrate(int ms) override { pulses->push_back(ms); }
};
}  // namespace

TEST(Device, VibrationFollowsThePlayersSwitchWhoseDefaultIsThePlatforms) {
    std::vector<int> felt;
    fw::Device::SetBackend(std::make_unique<FakeDevice>(false, &felt));  // a desktop
    fw::Device::ClearPulses();
    EXPECT_FALSE(fw::Device::VibrationOn());
    fw::Device::Vibrate(25);
    EXPECT_TRUE(fw::Device::Pulses().empty());
    fw::Device::SetBackend(std::make_unique<FakeDevice>(true, &felt));  // a phone
    EXPECT_TRUE(fw::Device::VibrationOn());
    fw::Device::Vibrate(25);
    fw::Device::Vibrate(5000);
    EXPECT_EQ(felt, (std::vector<int>{25, 1000})) << "a pulse is never longer than a second";
    fw::Device::SetVibration(false);
    fw::Device::Vibrate(25);
    EXPECT_EQ(fw::Device::Pulses().size(), 2u);
    fw::Device::SetFullscreen(true);
    EXPECT_TRUE(fw::Device::IsFullscreen());

    // No platform behind it (the headless runner): nothing can be done, but a switched-on request is recorded.
    fw::Device::SetBackend(nullptr);
    EXPECT_FALSE(fw::Device::CanFullscreen());
    EXPECT_FALSE(fw::Device::VibrationOn());
    fw::Device::SetVibration(true);
    fw::Device::Vibrate(70);
    EXPECT_EQ(fw::Device::Pulses().back().milliseconds, 70);
    EXPECT_EQ(felt.size(), 2u);
    fw::Device::SetVibration(false);
    fw::Device::ClearPulses();
}
