/*
 * Turns JSON text into input action sets and steps their actions once per frame. Parse reads and
 * checks the text and caches the resulting definition, and FromDefinition builds the maps and
 * actions of a set from it. Enabling an action puts it in a process-wide registry. Each frame
 * InputActionSystem calls UpdateAll, which advances a shared clock and has every registered action
 * read its controls and call its started, performed and canceled handlers. Handlers may enable or
 * disable actions while this runs, so the code rechecks its state after every notification that
 * more work follows.
 */
#include "engine/input/InputActions.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/scene/Log.h"
#include "engine/scene/World.h"

namespace fw {

namespace {

// Seconds a Hold lasts when its text gives no duration, as in "Hold" or "Hold()".
constexpr float kDefaultHoldTime = 0.4f;
// Slack for comparing times. 0.4f widened to double is about 0.400000006, so a press of exactly
// 0.4 s would miss it and perform a frame late without this.
constexpr double kTimeEpsilon = 1e-6;

// Every enabled action of every set, in the order they were enabled. Removed entries become null until the next
// update compacts the list, so enabling or disabling from a handler is safe.
std::vector<InputAction*>& Registry() {
    // Holds plain pointers and owns nothing: Disable and the destructor of an action must clear
    // its entry before the action goes away.
    static std::vector<InputAction*> r;
    return r;
}
// Seconds of unscaled time summed by UpdateAll. All actions share it, so their start times can be
// compared, and Disable reads it to stamp a cancel that happens between updates.
double& Now() {
    static double now = 0;
    return now;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values other than EOF, and a plain char may be negative
    // for non-ASCII bytes, hence the cast.
    for (char& c : out) c = char(std::tolower((unsigned char)c));
    return out;
}

// The result is a view into the caller's text, so it must not outlive that text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace((unsigned char)s.front())) s.remove_prefix(1);
    while (!s.empty() && std::isspace((unsigned char)s.back())) s.remove_suffix(1);
    return s;
}

// Reads an interactions string: "" (none), "Hold" or "Hold(duration=0.6)". Returns the hold time (negative for
// none) or false with `error`.
bool ParseInteractions(std::string_view text, float& holdTime, std::string& error) {
    // Set before any return, so empty text succeeds with "no hold" whatever the caller passed in.
    holdTime = -1;
    text = Trim(text);
    if (text.empty()) return true;
    std::string_view name = text, params;
    auto open = text.find('(');
    if (open != std::string_view::npos) {
        if (text.back() != ')') {
            error = "interactions '" + std::string(text) + "' lack a closing ')'";
            return false;
        }
        name = Trim(text.substr(0, open));
        // Takes what lies between the parentheses. For "Hold(duration=0.6)" open is 4 and the size
        // 18, so this is 12 characters from index 5: "duration=0.6".
        params = text.substr(open + 1, text.size() - open - 2);
    }
    // Looks only at the part before the parenthesis, so commas between parameters do not count.
    // "Hold,Tap" stops here with a clearer message than an unknown name would give.
    if (name.find(',') != std::string_view::npos || name.find(';') != std::string_view::npos) {
        error = "interactions '" + std::string(text) + "': only one interaction (Hold) is supported";
        return false;
    }
    if (Lower(name) != "hold") {
        error = "interaction '" + std::string(name) + "' is not supported (only Hold is)";
        return false;
    }
    holdTime = kDefaultHoldTime;
    // Takes one item per turn up to the next comma. Blank parameters, or a trailing comma, end the
    // loop without error, while an empty item before a comma fails the name=value test. A repeated
    // duration overwrites the earlier one.
    while (!Trim(params).empty()) {
        auto comma = params.find(',');
        std::string_view item = Trim(params.substr(0, comma));
        params = comma == std::string_view::npos ? std::string_view{} : params.substr(comma + 1);
        auto eq = item.find('=');
        if (eq == std::string_view::npos) {
            error = "Hold parameter '" + std::string(item) + "' is not name=value";
            return false;
        }
        std::string key = Lower(Trim(item.substr(0, eq)));
        std::string value(Trim(item.substr(eq + 1)));
        char* end = nullptr;
        float v = std::strtof(value.c_str(), &end);
        // The number must use up the whole value: for "0.6s" strtof stops at the "s", so it is
        // refused. The finite test is needed because strtof also accepts "inf" and "nan". Refusing
        // negatives keeps them free to mean "no hold".
        if (value.empty() || end != value.c_str() + value.size() || !std::isfinite(v) || v < 0) {
            error = "Hold parameter " + key + " needs a number of 0 or more, not '" + value + "'";
            return false;
        }
        if (key == "duration") {
            holdTime = v;
        } else if (key != "presspoint") {  // buttons here are digital: any press is past the press point
            error = "Hold has no parameter '" + key + "'";
            return false;
        }
    }
    return true;
}

// Returns a pointer into `j`, valid only while that JSON value lives and is not changed. A member
// set to null still gives a non-null pointer, so callers test is_null themselves.
const nlohmann::json* Member(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

// A string member: missing or null reads as `fallback`; any other type is a mistake.
bool StringMember(const nlohmann::json& j, const char* key, std::string& out, std::string& error,
                  const std::string& where, const char* fallback = "") {
    const nlohmann::json* m = Member(j, key);
    if (!m || m->is_null()) {
        out = fallback;
        return true;
    }
    if (!m->is_string()) {
        error = where + ": \"" + key + "\" must be text";
        return false;
    }
    out = m->get<std::string>();
    return true;
}

}  // namespace

const char* PhaseName(InputActionPhase p) {
    switch (p) {
        case InputActionPhase::Disabled:
            return "Disabled";
        case InputActionPhase::Waiting:
            return "Waiting";
        case InputActionPhase::Started:
            return "Started";
        case InputActionPhase::Performed:
            return "Performed";
        case InputActionPhase::Canceled:
            return "Canceled";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new phase is left out.
    return "Waiting";
}

bool InputActionContext::ReadValueAsButton() const {
    // Reads the controls afresh instead of using `phase`. A handler called because Disable
    // canceled the action can therefore still see true while the key is down.
    return action && action->IsPressed();
}

// --- events --------------------------------------------------------------------------------------------------

InputActionEvent::Id InputActionEvent::Add(InputActionHandler handler) {
    Id id = next_++;
    // Ids are unsigned and wrap from the highest value to 0. Skipping 0 lets callers use it for
    // "no handler".
    if (next_ == 0) next_ = 1;
    handlers_.push_back({id, std::move(handler)});
    return id;
}

void InputActionEvent::Remove(Id id) {
    std::erase_if(handlers_, [&](const Entry& e) { return e.id == id; });
}

size_t InputActionEvent::Count() const {
    return handlers_.size();
}

void InputActionEvent::Invoke(const InputActionContext& context) {
    // Handlers may add or remove handlers: the ones present now run, unless removed before their turn.
    std::vector<Id> ids;
    // Ids are copied rather than iterators, since adding or removing a handler during the calls
    // can move or invalidate the entries. A handler added now waits for the next Invoke.
    ids.reserve(handlers_.size());
    for (auto& e : handlers_) ids.push_back(e.id);
    for (Id id : ids) {
        auto it = std::find_if(handlers_.begin(), handlers_.end(), [&](const Entry& e) { return e.id == id; });
        // An empty std::function is skipped because calling it would throw.
        if (it == handlers_.end() || !it->fn) continue;
        InputActionHandler fn = it->fn;  // the handler may remove itself
        fn(context);
    }
}

// --- controls ------------------------------------------------------------------------------------------------

Input::ControlState InputControl::Read() const {
    // Each device uses only its own field: `key` for the keyboard, `button` for the mouse and
    // neither for the touchscreen.
    switch (device) {
        case Device::Keyboard:
            return Input::KeyControl(key);
        case Device::Mouse:
            return Input::MouseControl(button);
        case Device::Touchscreen:
            return Input::TouchPressControl();
    }
    return {};
}

// Splits "<Device>/control" and compares both parts in lower case. For "<Mouse>/leftButton" the
// '>' is at 6, giving "mouse" and "leftbutton". On failure `out` may already hold the new device,
// so use it only after true.
bool ParseControlPath(std::string_view path, InputControl& out) {
    path = Trim(path);
    if (path.size() < 3 || path.front() != '<') return false;
    auto close = path.find('>');
    // Also bounds the substr calls below: with a '/' at close + 1, close + 2 is at most the path's
    // length, so "<Mouse>/" yields an empty control rather than an exception.
    if (close == std::string_view::npos || close + 1 >= path.size() || path[close + 1] != '/') return false;
    std::string device = Lower(path.substr(1, close - 1));
    std::string control = Lower(path.substr(close + 2));
    if (device == "keyboard") {
        static const std::pair<const char*, const char*> kAliases[] = {
            {"return", "enter"},     {"numpadenter", "enter"}, {"esc", "escape"},     {"leftarrow", "left"},
            {"rightarrow", "right"}, {"uparrow", "up"},        {"downarrow", "down"}, {"digit0", "0"},
            {"digit1", "1"},         {"digit2", "2"},          {"digit3", "3"},       {"digit4", "4"},
            {"digit5", "5"},         {"digit6", "6"},          {"digit7", "7"},       {"digit8", "8"},
            {"digit9", "9"}};
        // No replacement is itself an alias, so going on through the table after a match changes
        // nothing more. Both enter keys end up as the same control.
        for (auto& [alias, name] : kAliases)
            if (control == alias) control = name;
        out.device = InputControl::Device::Keyboard;
        return KeyFromName(control, out.key);
    }
    if (device == "mouse") {
        out.device = InputControl::Device::Mouse;
        if (control == "leftbutton")
            out.button = 0;
        else if (control == "rightbutton")
            out.button = 1;
        else if (control == "middlebutton")
            out.button = 2;
        else
            return false;
        return true;
    }
    if (device == "touchscreen") {
        out.device = InputControl::Device::Touchscreen;
        return control == "press" || control == "primarytouch/press" || control == "touch0/press";
    }
    return false;
}

// --- actions -------------------------------------------------------------------------------------------------

InputAction::InputAction(InputActionMap& map, std::string name, Type type, float holdTime)
    : map_(&map), name_(std::move(name)), type_(type), holdTime_(holdTime) {}

// Clears the entry instead of erasing it, because UpdateAll may be walking the list by index.
// Destroying an action in progress reports no cancel; call Disable first if the handlers need one.
InputAction::~InputAction() {
    for (auto& p : Registry())
        if (p == this) p = nullptr;
}

void InputAction::Enable() {
    // Without this an action enabled twice would be listed twice and stepped twice per frame.
    if (enabled_) return;
    enabled_ = true;
    // Starts clean: a control already down is ignored until a new press arrives, as Update
    // explains.
    active_ = false;
    phase_ = InputActionPhase::Waiting;
    Registry().push_back(this);
}

void InputAction::Disable() {
    if (!enabled_) return;
    // Must come before enabled_ is cleared, since End leaves the phase at Waiting for an enabled
    // action and the line below then sets Disabled. The canceled handlers thus still see the
    // action as enabled.
    if (active_) End(Now());
    enabled_ = false;
    phase_ = InputActionPhase::Disabled;
    for (auto& p : Registry())
        if (p == this) p = nullptr;
}

InputActionPhase InputAction::Phase() const {
    return phase_;
}

bool InputAction::IsPressed() const {
    for (auto& c : controls_)
        if (c.Read().held) return true;
    return false;
}

void InputAction::Notify(InputActionEvent& event, InputActionPhase phase, double now) {
    // Set before the handlers run, so Phase() asked from inside one agrees with the context. For a
    // press begun at 2.0 and performed at 2.4, the context carries a duration of 0.4.
    phase_ = phase;
    InputActionContext ctx;
    ctx.phase = phase;
    ctx.action = this;
    ctx.time = now;
    ctx.startTime = startTime_;
    ctx.duration = now - startTime_;
    event.Invoke(ctx);
}

// Starts a press. The start time is stored before the first notification, so started reports a
// duration of 0. Plain actions and holds of no length perform at once; longer holds are left to
// Update.
void InputAction::Begin(double now) {
    active_ = true;
    performedHold_ = false;
    startTime_ = now;
    Notify(started, InputActionPhase::Started, now);
    // Disable has then already reported canceled through End, so performing now would come after
    // the cancel. Testing active_ also covers a handler that disabled the action and enabled it
    // again.
    if (!active_ || !enabled_) return;  // a handler disabled it
    if (!IsHold() || holdTime_ <= kTimeEpsilon) {
        performedHold_ = true;
        Notify(performed, InputActionPhase::Performed, now);
    }
}

void InputAction::End(double now) {
    // Cleared before the handlers run, so a canceled handler that calls Disable does not cancel a
    // second time.
    active_ = false;
    Notify(canceled, InputActionPhase::Canceled, now);
    // A handler may have disabled the action, and then the phase must stay Disabled.
    if (enabled_ && !active_) phase_ = InputActionPhase::Waiting;
}

// Merges the controls into one press: the action stays in progress while any of them is held.
// `continuous` means one was held with no release this frame. `repressed` means one was let go and
// pressed again within the frame and is now down.
void InputAction::Update(double now) {
    bool held = false, pressed = false, continuous = false, repressed = false;
    for (auto& c : controls_) {
        Input::ControlState s = c.Read();
        held |= s.held;
        pressed |= s.down;
        continuous |= s.held && !s.up;
        repressed |= s.held && s.down && s.up;
    }
    if (!active_) {
        // Only a press seen now starts the action: a control already held when the set was enabled does not.
        if (pressed) {
            Begin(now);
            if (enabled_ && active_ && !held) End(now);  // pressed and let go between two frames: a tap
        }
    } else if (!held) {
        // Runs before the hold test below, so a press released in the very frame its hold time is
        // reached is canceled without being performed.
        End(now);
    } else if (repressed && !continuous) {
        End(now);
        if (enabled_) Begin(now);
    }
    // Performs a long hold once per press; performedHold_ stops it repeating while the control
    // stays down. With a hold of 0.6 and a start at 2.0 it fires in the first frame at or after
    // 2.6. The state is tested again because handlers called above may have changed it.
    if (enabled_ && active_ && IsHold() && !performedHold_ && now - startTime_ + kTimeEpsilon >= holdTime_) {
        performedHold_ = true;
        Notify(performed, InputActionPhase::Performed, now);
    }
}

void InputAction::UpdateAll(float unscaledDt) {
    // A zero, negative or non-finite step leaves the clock alone, since one NaN would spoil every
    // later time. The actions are still updated, so presses and releases are reported even when no
    // time passes.
    if (std::isfinite(unscaledDt) && unscaledDt > 0) Now() += unscaledDt;
    auto& r = Registry();
    // Compacting is done only here, before the walk, so indexes stay valid while handlers run.
    r.erase(std::remove(r.begin(), r.end(), nullptr), r.end());
    size_t n = r.size();  // actions enabled by a handler start next frame
    // Goes by index because a handler that enables an action appends to the vector, which may
    // reallocate and would break iterators. An action disabled and enabled again by a handler gets
    // a new entry past n.
    for (size_t i = 0; i < n && i < r.size(); ++i)
        if (InputAction* a = r[i]) a->Update(Now());
}

// --- maps and sets -------------------------------------------------------------------------------------------

InputAction* InputActionMap::FindAction(std::string_view name) const {
    for (auto& a : actions_)
        if (a->Name() == name) return a.get();
    Log::Error("Input action map '" + name_ + "' has no action named '" + std::string(name) + "'");
    return nullptr;
}

void InputActionMap::Enable() {
    for (auto& a : actions_) a->Enable();
}
void InputActionMap::Disable() {
    for (auto& a : actions_) a->Disable();
}
bool InputActionMap::Enabled() const {
    for (auto& a : actions_)
        if (!a->Enabled()) return false;
    // A map without actions counts as not enabled, even after Enable.
    return !actions_.empty();
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view name) const {
    for (auto& m : maps_)
        if (m->Name() == name) return m.get();
    Log::Error("Input actions '" + name_ + "' have no action map named '" + std::string(name) + "'");
    return nullptr;
}

InputAction* InputActionAsset::FindAction(std::string_view name) const {
    // Splits at the first slash: "Player/Jump" looks for "Jump" in the map "Player" alone. A
    // missing map is logged by FindActionMap, so nothing is added here.
    auto slash = name.find('/');
    if (slash != std::string_view::npos) {
        InputActionMap* m = FindActionMap(name.substr(0, slash));
        return m ? m->FindAction(name.substr(slash + 1)) : nullptr;
    }
    // When several maps have an action of this name, the first map in definition order wins.
    for (auto& m : maps_)
        for (auto& a : m->actions_)
            if (a->Name() == name) return a.get();
    Log::Error("Input actions '" + name_ + "' have no action named '" + std::string(name) + "'");
    return nullptr;
}

void InputActionAsset::Enable() {
    for (auto& m : maps_) m->Enable();
}
void InputActionAsset::Disable() {
    for (auto& m : maps_) m->Disable();
}
// Maps without actions are passed over, so an empty map beside a fully enabled one does not make
// this false. A set with no actions at all gives false.
bool InputActionAsset::Enabled() const {
    bool any = false;
    for (auto& m : maps_)
        for (auto& a : m->actions_) {
            if (!a->Enabled()) return false;
            any = true;
        }
    return any;
}

std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(std::string_view text) {
    std::string error;
    auto asset = FromJson(text, error);
    if (!asset) Log::Error("Input actions could not be loaded: " + error);
    return asset;
}

std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(std::string_view text, std::string& error) {
    auto definition = InputActionDefinition::Parse(text, error);
    return definition ? FromDefinition(std::move(definition)) : nullptr;
}

std::unique_ptr<InputActionAsset> InputActionAsset::FromDefinition(
    std::shared_ptr<const InputActionDefinition> definition) {
    if (!definition) return nullptr;
    std::unique_ptr<InputActionAsset> asset(new InputActionAsset());
    asset->name_ = definition->name;
    for (const InputActionDefinition::Map& dm : definition->maps) {
        auto map = std::make_unique<InputActionMap>(dm.name);
        // Points into the definition instead of copying. This holds because the set stores the
        // shared pointer below, and moving that pointer does not move the definition.
        map->bindings_ = &dm.bindings;
        for (const InputActionDefinition::Action& da : dm.actions) {
            // The action keeps the map's address. The map is on the heap, so that address survives
            // the move into maps_ and any growth of that vector.
            auto action = std::make_unique<InputAction>(*map, da.name, da.type, da.holdTime);
            // Copied, so each set's actions own their control lists while the shared definition
            // stays unchanged.
            action->controls_ = da.controls;
            map->actions_.push_back(std::move(action));
        }
        asset->maps_.push_back(std::move(map));
    }
    asset->definition_ = std::move(definition);
    return asset;
}

const std::vector<InputBinding>& InputActionMap::Bindings() const {
    // Gives a map built without a definition an empty list that can safely be returned by
    // reference.
    static const std::vector<InputBinding> kNone;
    return bindings_ ? *bindings_ : kNone;
}

namespace {

std::unique_ptr<InputActionDefinition> ReadDefinition(std::string_view text, std::string& error) {
    // The last argument turns exceptions off: bad JSON comes back as a discarded value, tested
    // next.
    nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        error = "the definition is not valid JSON";
        return nullptr;
    }
    if (!j.is_object()) {
        error = "the definition must be a JSON object";
        return nullptr;
    }
    auto def = std::make_unique<InputActionDefinition>();
    if (!StringMember(j, "name", def->name, error, "the set")) return nullptr;
    const nlohmann::json* maps = Member(j, "maps");
    if (!maps || !maps->is_array()) {
        error = "\"maps\" must be a list";
        return nullptr;
    }
    // Only the kind of this member is checked; its contents are not used. Unlike "actions" and
    // "bindings" below, an explicit null is refused here.
    if (const nlohmann::json* schemes = Member(j, "controlSchemes"); schemes && !schemes->is_array()) {
        error = "\"controlSchemes\" must be a list";
        return nullptr;
    }
    for (size_t mi = 0; mi < maps->size(); ++mi) {
        const nlohmann::json& jm = (*maps)[mi];
        // Counts from 1 for the messages, until the map's own name is known and takes over.
        std::string where = "map " + std::to_string(mi + 1);
        if (!jm.is_object()) {
            error = where + " must be an object";
            return nullptr;
        }
        InputActionDefinition::Map map;
        if (!StringMember(jm, "name", map.name, error, where)) return nullptr;
        if (map.name.empty()) {
            error = where + " has no name";
            return nullptr;
        }
        // Names must be unique because lookups return the first match, which would leave a second
        // map out of reach by name.
        for (auto& m : def->maps)
            if (m.name == map.name) {
                error = "two maps are named '" + map.name + "'";
                return nullptr;
            }
        where = "map '" + map.name + "'";
        const nlohmann::json* actions = Member(jm, "actions");
        if (actions && !actions->is_array() && !actions->is_null()) {
            error = where + ": \"actions\" must be a list";
            return nullptr;
        }
        if (actions && actions->is_array())
            for (auto& ja : *actions) {
                if (!ja.is_object()) {
                    error = where + ": each action must be an object";
                    return nullptr;
                }
                std::string name, type, interactions;
                // The order matters: `name` is filled by the first call, and || finishes it before
                // the later messages are built from it.
                if (!StringMember(ja, "name", name, error, where) ||
                    !StringMember(ja, "type", type, error, where + ", action '" + name + "'", "Button") ||
                    !StringMember(ja, "interactions", interactions, error, where + ", action '" + name + "'"))
                    return nullptr;
                if (name.empty()) {
                    error = where + ": an action has no name";
                    return nullptr;
                }
                std::string aw = where + ", action '" + name + "'";
                for (auto& a : map.actions)
                    if (a.name == name) {
                        error = where + ": two actions are named '" + name + "'";
                        return nullptr;
                    }
                InputAction::Type t;
                if (type == "Button")
                    t = InputAction::Type::Button;
                else if (type == "Value")
                    t = InputAction::Type::Value;
                else if (type == "PassThrough")
                    t = InputAction::Type::PassThrough;
                else {
                    error = aw + ": unknown type '" + type + "' (Button, Value or PassThrough)";
                    return nullptr;
                }
                float hold = -1;
                std::string ierr;
                if (!ParseInteractions(interactions, hold, ierr)) {
                    error = aw + ": " + ierr;
                    return nullptr;
                }
                // The controls start empty and are filled by the bindings, which is why all
                // actions of a map are read before its bindings.
                map.actions.push_back({name, t, hold, {}});
            }
        const nlohmann::json* bindings = Member(jm, "bindings");
        if (bindings && !bindings->is_array() && !bindings->is_null()) {
            error = where + ": \"bindings\" must be a list";
            return nullptr;
        }
        if (bindings && bindings->is_array())
            for (auto& jb : *bindings) {
                if (!jb.is_object()) {
                    error = where + ": each binding must be an object";
                    return nullptr;
                }
                InputBinding b;
                if (!StringMember(jb, "path", b.path, error, where + ", a binding") ||
                    !StringMember(jb, "action", b.action, error, where + ", binding '" + b.path + "'") ||
                    !StringMember(jb, "interactions", b.interactions, error, where + ", binding '" + b.path + "'"))
                    return nullptr;
                std::string bw = where + ", binding '" + b.path + "'";
                if (const nlohmann::json* c = Member(jb, "isComposite"); c && c->is_boolean() && c->get<bool>()) {
                    error = bw + ": composite bindings are not supported";
                    return nullptr;
                }
                if (!ParseControlPath(b.path, b.control)) {
                    error = bw + ": not a control this game reads (keyboard keys, mouse buttons, touchscreen press)";
                    return nullptr;
                }
                // A binding finds its action within its own map only, by exact, case-sensitive
                // name.
                auto it =
                    std::find_if(map.actions.begin(), map.actions.end(), [&](auto& a) { return a.name == b.action; });
                if (it == map.actions.end()) {
                    error = bw + ": there is no action '" + b.action + "'";
                    return nullptr;
                }
                InputActionDefinition::Action& a = *it;
                // A binding's own Hold applies to its action; a contradicting one is a mistake.
                float hold = -1;
                std::string ierr;
                if (!ParseInteractions(b.interactions, hold, ierr)) {
                    error = bw + ": " + ierr;
                    return nullptr;
                }
                // The hold belongs to the whole action, so one binding with "Hold" makes every
                // control of that action need it. An action with "Hold(duration=0.6)" and a
                // binding with plain "Hold" clash, 0.6 against 0.4. A binding without interactions
                // agrees with anything.
                if (hold >= 0) {
                    if (a.holdTime >= 0 && std::fabs(a.holdTime - hold) > 1e-6f) {
                        error = bw + ": its hold time differs from the action's";
                        return nullptr;
                    }
                    a.holdTime = hold;
                }
                a.controls.push_back(b.control);
                // Must stay last, as the move empties the strings of `b`.
                map.bindings.push_back(std::move(b));
            }
        def->maps.push_back(std::move(map));
    }
    return def;
}

}  // namespace

std::shared_ptr<const InputActionDefinition> InputActionDefinition::Parse(std::string_view text, std::string& error) {
    // By text, so that a bird made again (a new run, a copy) does not read its JSON again.
    static std::map<std::string, std::shared_ptr<const InputActionDefinition>, std::less<>> read;
    // std::less<> lets the map be searched with the view itself, so a hit builds no string. The
    // match is on the exact text: a change in spacing alone makes a new entry. Entries are never
    // removed, so `error` is left untouched and the definition stays alive after its sets are
    // gone.
    if (auto it = read.find(text); it != read.end()) return it->second;
    std::shared_ptr<const InputActionDefinition> def = ReadDefinition(text, error);
    if (def) read.emplace(std::string(text), def);
    return def;
}

// --- the system ----------------------------------------------------------------------------------------------

namespace {
class InputActionSystem final : public System {
  public:
    void BeforeFrame(float unscaledDt) override { InputAction::UpdateAll(unscaledDt); }
};
}  // namespace

void EnsureInput(World& world) {
    // The lookup makes repeated calls harmless: a second system in the same world would advance
    // the clock and step the actions twice per frame.
    if (!world.GetSystem<InputActionSystem>()) world.AddSystem<InputActionSystem>();
}

}  // namespace fw
