/*
 * Keeps one click hook and one world-to-screen hook for the whole process; setting one replaces
 * the last, and each is an empty function until set, so test it before calling.
 */
#include "engine/input/ScriptHooks.h"

namespace fw {

namespace {
ScriptHooks::Click& ClickHook() {
    static ScriptHooks::Click h;
    return h;
}
ScriptHooks::WorldToScreen& WorldHook() {
    static ScriptHooks::WorldToScreen h;
    return h;
}
}  // namespace

void ScriptHooks::SetClick(Click hook) {
    ClickHook() = std::move(hook);
}
const ScriptHooks::Click& ScriptHooks::GetClick() {
    return ClickHook();
}
void ScriptHooks::SetWorldToScreen(WorldToScreen hook) {
    WorldHook() = std::move(hook);
}
const ScriptHooks::WorldToScreen& ScriptHooks::GetWorldToScreen() {
    return WorldHook();
}

}  // namespace fw
