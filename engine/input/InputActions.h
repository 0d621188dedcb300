// Input action sets: named actions in maps, bound to keys, mouse buttons and the touchscreen, loaded from their
// JSON text definition. Actions report started / performed / cancelled to their handlers in step 1 of a frame.
//
// A plain button action reports started and performed together on press, and cancelled on release. With the
// "Hold" interaction it reports started on press, performed once the press has lasted the hold time (0.4 s
// unless "Hold(duration=...)" says otherwise) and cancelled on release, whether or not it was performed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"

namespace fw {

class World;
class InputAction;

enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };
const char* PhaseName(InputActionPhase phase);

// What a handler is told about the change of an action.
struct InputActionContext {
    InputActionPhase phase = InputActionPhase::Waiting;
    InputAction* action = nullptr;
    double time = 0;       // seconds of unscaled time since input started, when the change happened
    double startTime = 0;  // when the press that led here began
    double duration = 0;   // time - startTime
    bool started() const { return phase == InputActionPhase::Started; }
    bool performed() const { return phase == InputActionPhase::Performed; }
    bool canceled() const { return phase == InputActionPhase::Canceled; }
    // Whether any bound control is held right now.
    bool ReadValueAsButton() const;
};

using InputActionHandler = std::function<void(const InputActionContext&)>;

// One notification of an action (started, performed or cancelled): handlers in the order they were added.
class InputActionEvent {
  public:
    using Id = unsigned;
    // Returns an id to remove the handler with; never 0.
    Id Add(InputActionHandler handler);
    // Removing an unknown id does nothing. Safe from inside a handler.
    void Remove(Id id);
    size_t Count() const;
    void Invoke(const InputActionContext& context);

  private:
    struct Entry {
        Id id;
        InputActionHandler fn;
    };
    std::vector<Entry> handlers_;
    Id next_ = 1;
};

// A control an action can be bound to.
struct InputControl {
    enum class Device { Keyboard, Mouse, Touchscreen } device = Device::Keyboard;
    Key key = Key::Space;  // keyboard
    int button = 0;        // mouse: 0 left, 1 right, 2 middle
    // Reads the control for the current frame (as Input::BeginFrame latched it).
    Input::ControlState Read() const;
};

// Reads a control path such as "<Keyboard>/space", "<Mouse>/leftButton" or "<Touchscreen>/Press".
bool ParseControlPath(std::string_view path, InputControl& out);

struct InputBinding {
    std::string path;
    std::string action;
    std::string interactions;
    InputControl control;
};

class InputActionMap;

class InputAction {
  public:
    enum class Type { Button, Value, PassThrough };
    InputAction(InputActionMap& map, std::string name, Type type, float holdTime);
    ~InputAction();
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    const std::string& Name() const { return name_; }
    InputActionMap& Map() const { return *map_; }
    Type ActionType() const { return type_; }
    bool IsHold() const { return holdTime_ >= 0; }
    // The hold time in seconds, or a negative number without the hold interaction.
    float HoldTime() const { return holdTime_; }
    const std::vector<InputControl>& Controls() const { return controls_; }

    InputActionEvent started;
    InputActionEvent performed;
    InputActionEvent canceled;

    void Enable();
    // Disabling an action that is in progress cancels it first.
    void Disable();
    bool Enabled() const { return enabled_; }
    InputActionPhase Phase() const;
    // Whether any bound control is held now.
    bool IsPressed() const;

    // Steps every enabled action of every set by one frame of unscaled time (called by the input system).
    static void UpdateAll(float unscaledDt);

  private:
    friend class InputActionAsset;
    void Update(double now);
    void Begin(double now);
    void End(double now);
    void Notify(InputActionEvent& event, InputActionPhase phase, double now);

    InputActionMap* map_;
    std::string name_;
    Type type_;
    float holdTime_;
    std::vector<InputControl> controls_;
    bool enabled_ = false;
    bool active_ = false;  // a press is in progress (started, maybe performed)
    bool performedHold_ = false;
    double startTime_ = 0;
    InputActionPhase phase_ = InputActionPhase::Disabled;
};

// What a definition says, read once: its maps, their actions (type, hold time, controls) and bindings. Every set
// made from the same text shares one; each set keeps its own state, enabling and handlers.
struct InputActionDefinition {
    struct Action {
        std::string name;
        InputAction::Type type = InputAction::Type::Button;
        float holdTime = -1;
        std::vector<InputControl> controls;
    };
    struct Map {
        std::string name;
        std::vector<Action> actions;
        std::vector<InputBinding> bindings;
    };
    std::string name;
    std::vector<Map> maps;

    // Reads a definition from its JSON text, or hands back the one read before from the same text. Null with
    // `error` on a mistake (a text with a mistake is read again each time: it is never kept).
    static std::shared_ptr<const InputActionDefinition> Parse(std::string_view json, std::string& error);
};

class InputActionMap {
  public:
    explicit InputActionMap(std::string name) : name_(std::move(name)) {}
    InputActionMap(const InputActionMap&) = delete;
    InputActionMap& operator=(const InputActionMap&) = delete;

    const std::string& Name() const { return name_; }
    // The action of that name; null with an error line when there is none.
    InputAction* FindAction(std::string_view name) const;
    const std::vector<std::unique_ptr<InputAction>>& Actions() const { return actions_; }
    const std::vector<InputBinding>& Bindings() const;
    void Enable();
    void Disable();
    bool Enabled() const;

  private:
    friend class InputActionAsset;
    std::string name_;
    std::vector<std::unique_ptr<InputAction>> actions_;
    const std::vector<InputBinding>* bindings_ = nullptr;  // the definition's, which the set keeps alive
};

class InputActionAsset {
  public:
    // Builds a set from its JSON definition; on a mistake writes one error line naming it and returns null. The
    // text is read once (InputActionDefinition::Parse): building the same set again costs only the set itself.
    static std::unique_ptr<InputActionAsset> FromJson(std::string_view json);
    // The same, without logging: `error` says what is wrong.
    static std::unique_ptr<InputActionAsset> FromJson(std::string_view json, std::string& error);
    // A new set, disabled and without handlers, from a definition read before.
    static std::unique_ptr<InputActionAsset> FromDefinition(std::shared_ptr<const InputActionDefinition> definition);

    const std::string& Name() const { return name_; }
    // The map of that name; null with an error line when there is none.
    InputActionMap* FindActionMap(std::string_view name) const;
    // "Map/Action" or just "Action" (searched in every map); null with an error line when there is none.
    InputAction* FindAction(std::string_view name) const;
    const std::vector<std::unique_ptr<InputActionMap>>& Maps() const { return maps_; }

    void Enable();
    void Disable();
    // True when every action of every map is enabled.
    bool Enabled() const;

  private:
    InputActionAsset() = default;
    std::shared_ptr<const InputActionDefinition> definition_;
    std::string name_;
    std::vector<std::unique_ptr<InputActionMap>> maps_;
};

// The system that dispatches actions at the start of every frame of `world`; added once.
void EnsureInput(World& world);

}  // namespace fw
