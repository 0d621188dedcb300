// A behaviour that writes each of its moments into a shared journal.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/World.h"

struct Journal {
    std::vector<std::string> lines;
    void Add(const std::string& s) { lines.push_back(s); }
    bool Has(const std::string& s) const {
        for (auto& l : lines)
            if (l == s) return true;
        return false;
    }
    int Count(const std::string& s) const {
        int n = 0;
        for (auto& l : lines) n += l == s;
        return n;
    }
    // Index of the first line equal to s, or -1.
    int IndexOf(const std::string& s) const {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == s) return int(i);
        return -1;
    }
};

class Recorder : public fw::Behaviour {
    FW_COMPONENT(Recorder)
    Recorder() = default;
    Recorder(Journal* j, std::string id) : journal(j), id(std::move(id)) {}

    // Must outlive the world, because deactivation and destruction still write through it while
    // the world ends. When it is null, Add writes nothing.
    Journal* journal = nullptr;
    std::string id;
    // Silences only OnPhysicsStep, OnFrame and AfterFrame; the creation, activation, first-frame
    // and destruction moments are still written.
    bool recordSteps = true;

    void OnCreate() override { Add("OnCreate"); }
    void OnActivate() override { Add("OnActivate"); }
    void OnDeactivate() override { Add("OnDeactivate"); }
    void OnFirstFrame() override { Add("OnFirstFrame"); }
    void OnPhysicsStep() override {
        if (recordSteps) Add("OnPhysicsStep");
    }
    void OnFrame() override {
        if (recordSteps) Add("OnFrame");
        // Runs after the line is written and does not depend on recordSteps, so a silenced
        // recorder can still act in the middle of a frame pass.
        if (onFrame) onFrame(*this);
    }
    void AfterFrame() override {
        if (recordSteps) Add("AfterFrame");
    }
    void OnDestroyed() override { Add("OnDestroyed"); }

    std::function<void(Recorder&)> onFrame;

private:
    void Add(const char* m) {
        // Id "a" and moment "OnFrame" become "a:OnFrame", the exact text that tests pass to Has,
        // Count and IndexOf.
        if (journal) journal->Add(id + ":" + m);
    }
};
