/*
 * Converts sound categories to and from their names; the enum value is the index into kNames, so
 * both must keep the same order.
 */
#include "game/audio/Audio_Data_Table.h"

namespace {
constexpr const char* kNames[] = {"Null", "BGM", "场景", "事件", "角色", "UI", "其它"};
}

const char* Audio_Type_Name(Audio_Type type) {
    int i = int(type);
    return i >= 0 && i < int(std::size(kNames)) ? kNames[i] : "";
}

bool Audio_Type_Parse(std::string_view name, Audio_Type& out) {
    for (int i = 0; i < int(std::size(kNames)); ++i)
        if (name == kNames[i]) {
            out = Audio_Type(i);
            return true;
        }
    return false;
}
