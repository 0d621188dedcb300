// The two singleton bases through which every manager of the game is reached.
#pragma once

#include <memory>

#include "engine/scene/World.h"

// Base of the managers that live on scene objects; reached as T::Instance.
template <class T>
class SigleManger_Mono : public fw::Behaviour {
  public:
    // The instance other code uses: a copy of _instance made at each creation of a T.
    inline static fw::Ref<T> Instance;

    // Registration cannot be skipped: a manager's own creation step is OnManagerCreate, which runs after it
    // (unless this one lost its behaviour as a duplicate).
    void OnCreate() final {
        Register();
        if (_instance.Get() == static_cast<T*>(this)) OnManagerCreate();
    }

  protected:
    SigleManger_Mono() = default;
    SigleManger_Mono(const SigleManger_Mono& o) : fw::Behaviour(o) {}

    virtual void OnManagerCreate() {}

  private:
    // The static handles outlive scene loads, while their targets die with their scene; a live registered
    // instance keeps its place and a newcomer loses its behaviour.
    void Register() {
        T* self = static_cast<T*>(this);
        if (_instance && _instance.Get() != self) {
            GetWorld().Destroy(*this);
        } else {
            _instance = GetWorld().template FindObjectOfType<T>();
        }
        Instance = _instance;
    }

    inline static fw::Ref<T> _instance;
};

// Base of a plain singleton created on first use; it lives for the whole process.
template <class T>
class SigleManger {
  public:
    static T& instatnce() {
        if (!_instance) _instance.reset(new T());
        return *_instance;
    }

  protected:
    SigleManger() = default;

  private:
    inline static std::unique_ptr<T> _instance;
};
