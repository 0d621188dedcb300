// Small interfaces that let tweens and the animation player drive components they know nothing about:
// a sprite or an image takes a colour, a label takes text.
#pragma once

#include <string>

#include "engine/scene/Math.h"

namespace fw {

class Tintable {
  public:
    virtual ~Tintable() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(Color c) = 0;
};

class TextTarget {
  public:
    virtual ~TextTarget() = default;
    virtual const std::string& GetText() const = 0;
    virtual void SetText(std::string text) = 0;
};

}  // namespace fw
