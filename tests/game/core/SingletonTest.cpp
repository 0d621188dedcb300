/*
 * Checks two kinds of singleton: one created on first use, and one whose component registers
 * itself in a static Instance when it is added to a scene object. Small components vary the second
 * kind: one survives scene loads, one dies with its scene and one has its own creation step.
 * Instance is shared by all worlds of the process, so whatever one world leaves in it would decide
 * who registers in the next.
 */
#include <gtest/gtest.h>

#include "engine/scene/World.h"
#include "game/core/SigleManger.h"

using namespace fw;

namespace {
class Keeper : public SigleManger_Mono<Keeper> {
    FW_COMPONENT(Keeper)
    int value = 0;
    void OnFirstFrame() override { GetWorld().DontDestroyOnLoad(Owner()); }
};
class Hub : public SigleManger_Mono<Hub> {
    FW_COMPONENT(Hub)
    int id = 0;
};
// A manager with a creation step of its own, which does not ask for the base's.
class Tower : public SigleManger_Mono<Tower> {
    FW_COMPONENT(Tower)
    bool registeredFirst = false;
    int created = 0;
    void OnManagerCreate() override {
        // Noted during the step itself; looking at Instance after AddComponent could not tell
        // which of the two came first.
        registeredFirst = Instance.Get() == this;
        ++created;
    }
};

void Scenes(World& w) {
    // The callback runs at each load, so every load of "Run" builds another Keeper with value 1
    // and another Hub with id 7.
    w.RegisterScene("Run", [](World& world) {
        auto& k = world.Create("Keeper");
        k.AddComponent<Keeper>().value = 1;
        world.Create("Hub").AddComponent<Hub>().id = 7;
    });
}
}  // namespace

TEST(Singleton, RegistersOnCreationAndANewSceneTakesOver) {
    World w;
    Scenes(w);
    w.LoadSceneNow("Run");
    ASSERT_TRUE(Hub::Instance);
    EXPECT_EQ(Hub::Instance->id, 7);
    Hub* first = Hub::Instance.Get();
    w.Frame(1.0f / 60);
    w.LoadScene("Run");
    w.Frame(1.0f / 60);
    ASSERT_TRUE(Hub::Instance) << "the old hub died with its scene; the new one registered";
    // Both hubs get id 7 from the scene callback, so the id could not tell them apart and the
    // address is compared.
    EXPECT_NE(Hub::Instance.Get(), first);
}

TEST(Singleton, SurvivorKeepsItsPlaceAndItsDuplicateLosesItsBehaviour) {
    World w;
    Scenes(w);
    w.LoadSceneNow("Run");
    w.Frame(1.0f / 60);  // the keeper asks to survive loads before its first frame
    Keeper* original = Keeper::Instance.Get();
    // Differs from the 1 that the scene callback writes, so reading 42 after the reload shows that
    // the original's data was neither rebuilt nor overwritten.
    original->value = 42;
    w.LoadScene("Run");
    w.Frame(1.0f / 60);
    w.Frame(1.0f / 60);
    ASSERT_TRUE(Keeper::Instance);
    EXPECT_EQ(Keeper::Instance.Get(), original);
    EXPECT_EQ(Keeper::Instance->value, 42);
    // The reloaded scene's keeper object stays, without its behaviour.
    auto keepers = 0;
    for (SceneObject* o : w.Roots())
        if (o->Name() == "Keeper") {
            ++keepers;
            if (o != &original->Owner()) {
                EXPECT_EQ(o->GetComponent<Keeper>(), nullptr);
            }
        }
    // The survivor plus the object made by the second load.
    EXPECT_EQ(keepers, 2);
}

TEST(Singleton, CleanStateBetweenWorlds) {
    {
        World w;
        Scenes(w);
        w.LoadSceneNow("Run");
        EXPECT_TRUE(Hub::Instance);
    }
    // Nothing in the test resets Instance; the end of the world alone must empty it, or the hub
    // added below would count as a duplicate.
    EXPECT_FALSE(Hub::Instance);
    World w;
    w.Create("Hub").AddComponent<Hub>().id = 3;
    ASSERT_TRUE(Hub::Instance);
    EXPECT_EQ(Hub::Instance->id, 3);
}

TEST(Singleton, PlainSingletonIsCreatedOnceOnFirstUse) {
    // Local to this test, so no other test can have created its instance and hits starts at 0.
    struct Plain : SigleManger<Plain> {
        int hits = 0;
    };
    Plain& a = Plain::instatnce();
    a.hits++;
    EXPECT_EQ(&Plain::instatnce(), &a);
    EXPECT_EQ(Plain::instatnce().hits, 1);
}

TEST(Singleton, AManagerWithItsOwnCreationStepRegistersFirst) {
    World w;
    Tower& t = w.Create("Tower").AddComponent<Tower>();
    ASSERT_TRUE(Tower::Instance);
    EXPECT_EQ(Tower::Instance.Get(), &t);
    EXPECT_TRUE(t.registeredFirst);
    EXPECT_EQ(t.created, 1);
    // A duplicate loses its behaviour and does not run the step.
    Tower& second = w.Create("Tower").AddComponent<Tower>();
    EXPECT_EQ(Tower::Instance.Get(), &t);
    EXPECT_EQ(second.created, 0);
}
