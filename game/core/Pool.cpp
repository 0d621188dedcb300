/*
 * Parks inactive objects in queues keyed by their owner's name and hands them out again from the
 * front. A spawn takes from the queue under the prototype's name if that holds something, and
 * otherwise instantiates the prototype. A returned object is filed by its own name, so renaming it
 * while in use sends it to another queue. A queue that runs low is refilled with clones of the
 * item just leaving.
 */
#include "game/core/Pool.h"

#include "engine/scene/Log.h"

using fw::Log;
using fw::Transform;
using fw::Vec3;
using fw::World;

void IPool_Item::Return_Pool() {
    PoolManager::instatnce().PushObj(*this);
}

PoolData::PoolData(fw::SceneObject& fatherObj, const std::string& name) {
    fw::SceneObject& holder = World::Current().Create(name);
    holder.GetTransform().SetParent(&fatherObj.GetTransform(), true);
    PoolDataObj = &holder;
}

void PoolData::PushObj(IPool_Item& obj) {
    PoolQueue.push_back(&obj);
    if (PoolDataObj) obj.GetTransform().SetParent(&PoolDataObj->GetTransform(), true);
    obj.Owner().SetActive(false);
}

IPool_Item* PoolData::Take(Transform* parent, const Vec3* point) {
    if (PoolQueue.empty()) return nullptr;
    fw::Ref<IPool_Item> item = PoolQueue.front();
    PoolQueue.pop_front();
    if (!item) {
        Log::Info("miss");
        return nullptr;
    }
    // With 2 parked, taking one leaves 1 and two copies make 3; with 3 parked, 2 remain and
    // nothing is cloned.
    if (PoolQueue.size() <= 1) {
        // The object is still inactive, so its copies are too.
        World& w = item->GetWorld();
        for (int i = 0; i < 2; ++i) {
            IPool_Item& copy = w.Instantiate(*item, PoolDataObj ? &PoolDataObj->GetTransform() : nullptr);
            // The name is the key under which a returned copy finds this queue again.
            copy.Owner().SetName(item->Owner().Name());
            PushObj(copy);
        }
    }
    item->GetTransform().SetParent(parent, true);
    item->Owner().SetActive(true);
    item->Inite();
    // Placed after Inite, so the requested point wins over a position set there.
    if (point) item->GetTransform().SetPosition(*point);
    return item.Get();
}

IPool_Item* PoolData::GetObj(Transform* parent) {
    return Take(parent, nullptr);
}
IPool_Item* PoolData::GetObj(Transform* parent, Vec3 point) {
    return Take(parent, &point);
}

PoolData* PoolManager::LivePool(const std::string& key) {
    auto it = PoolDic.find(key);
    if (it == PoolDic.end()) return nullptr;
    if (!it->second.PoolDataObj) {
        PoolDic.erase(it);
        return nullptr;
    }
    return &it->second;
}

IPool_Item* PoolManager::Spawn(IPool_Item& obj, Transform* parent, const Vec3* point) {
    std::string key = obj.Owner().Name();
    if (PoolData* pool = LivePool(key); pool && !pool->PoolQueue.empty())
        return point ? pool->GetObj(parent, *point) : pool->GetObj(parent);
    // A fresh instance gets no Inite call here; only Take makes one.
    IPool_Item& copy = World::Current().Instantiate(obj, parent);
    copy.Owner().SetName(key);
    if (point) copy.GetTransform().SetPosition(*point);
    return &copy;
}

IPool_Item* PoolManager::spwnObj(IPool_Item& obj, Transform* parent) {
    return Spawn(obj, parent, nullptr);
}
IPool_Item* PoolManager::spwnObj(IPool_Item& obj, Vec3 spawn_point, Transform* parent) {
    return Spawn(obj, parent, &spawn_point);
}

void PoolManager::PushObj(IPool_Item& obj) {
    if (!obj.Owner().ActiveSelf()) return;  // taken to be parked already
    if (!poolObject) poolObject = &World::Current().Create("Pool");
    std::string key = obj.Owner().Name();
    PoolData* pool = LivePool(key);
    // LivePool has already erased an entry whose holder is gone; otherwise emplace would keep that
    // old entry instead of inserting.
    if (!pool) pool = &PoolDic.emplace(key, PoolData(*poolObject, key)).first->second;
    pool->PushObj(obj);
}

void PoolManager::ClearPool() {
    PoolDic.clear();
}
