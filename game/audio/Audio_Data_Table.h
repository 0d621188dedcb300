// The clip table: named clips grouped by sound category, as the scenes author it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

// Sound categories; the table stores these numbers.
enum class Audio_Type { Null = 0, BGM = 1, 场景 = 2, 事件 = 3, 角色 = 4, UI = 5, 其它 = 6 };

// The enumerator's name as written in code ("UI", "场景", ...).
const char* Audio_Type_Name(Audio_Type type);
// The value whose name is exactly `name`; false when none is.
bool Audio_Type_Parse(std::string_view name, Audio_Type& out);

struct Audio_Item {
    std::string Audio_name;
    fw::AudioClipRef Auido_clip;  // may be empty
};

struct Audio_List {
    Audio_Type Type = Audio_Type::Null;
    std::vector<Audio_Item> Auido_item_list;
};

struct Audio_Data_Table {
    std::vector<Audio_List> Audio_item_Tabl;  // one list per category is expected
    std::vector<Audio_Item> Cat_list;         // clips for the random call; their names are not used
};

// A group of interchangeable clips.
struct Audio_Data {
    std::string audio_name;
    std::vector<fw::AudioClipRef> audio_list;
};
