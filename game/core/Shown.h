// Shows or hides an optional scene object.
#pragma once

#include "engine/scene/SceneObject.h"

inline void SetShown(const fw::Ref<fw::SceneObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}
