// A backend's voices by number: a few dozen at most, so a plain list searched in turn, which is also far less
// code for the browser to download than a hash map.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace fw {

template <class V>
class VoiceTable {
  public:
    V* Find(uint32_t id) { return In(items_, id); }
    const V* Find(uint32_t id) const { return In(items_, id); }
    void Set(uint32_t id, V v) {
        if (V* old = Find(id))
            *old = std::move(v);
        else
            items_.emplace_back(id, std::move(v));
    }
    void Erase(uint32_t id) {
        for (auto& e : items_)
            if (e.first == id) {
                e = std::move(items_.back());
                items_.pop_back();
                return;
            }
    }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }

  private:
    template <class Items>
    static auto In(Items& items, uint32_t id) -> decltype(&items.front().second) {
        for (auto& e : items)
            if (e.first == id) return &e.second;
        return nullptr;
    }
    std::vector<std::pair<uint32_t, V>> items_;
};

}  // namespace fw
