// A general object pool that parks inactive scene objects by name and hands them out again.
#pragma once

#include <deque>
#include <map>
#include <string>

#include "engine/scene/World.h"
#include "game/core/SigleManger.h"

// Base of poolable behaviours.
class IPool_Item : public fw::Behaviour {
  public:
    // Called each time the object is handed out from a pool.
    virtual void Inite() {}
    // Puts the object back into its pool.
    virtual void Return_Pool();

  protected:
    IPool_Item() = default;
    IPool_Item(const IPool_Item& o) : fw::Behaviour(o) {}
};

class PoolData {
  public:
    PoolData(fw::SceneObject& fatherObj, const std::string& name);

    void PushObj(IPool_Item& obj);
    IPool_Item* GetObj(fw::Transform* parent);
    IPool_Item* GetObj(fw::Transform* parent, fw::Vec3 point);

    std::deque<fw::Ref<IPool_Item>> PoolQueue;
    fw::Ref<fw::SceneObject> PoolDataObj;

  private:
    IPool_Item* Take(fw::Transform* parent, const fw::Vec3* point);
};

class PoolManager : public SigleManger<PoolManager> {
  public:
    IPool_Item* spwnObj(IPool_Item& obj, fw::Transform* parent);
    IPool_Item* spwnObj(IPool_Item& obj, fw::Vec3 spawn_point, fw::Transform* parent);
    void PushObj(IPool_Item& obj);
    void ClearPool();

    std::map<std::string, PoolData> PoolDic;
    fw::Ref<fw::SceneObject> poolObject;

  private:
    friend class SigleManger<PoolManager>;
    PoolManager() = default;
    // The pool for a name, forgetting one whose holder went with an earlier scene.
    PoolData* LivePool(const std::string& key);
    IPool_Item* Spawn(IPool_Item& obj, fw::Transform* parent, const fw::Vec3* point);
};
