// A list of handlers that a widget calls (clicks, value changes, end of an edit).
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace fw {

template <class... Args>
class UIEvent {
  public:
    using Handler = std::function<void(Args...)>;

    // Returns an id that RemoveListener takes.
    int AddListener(Handler handler) {
        if (!handler) return 0;
        entries_.push_back({nextId_, std::move(handler)});
        return nextId_++;
    }
    void RemoveListener(int id) {
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].id == id) {
                entries_.erase(entries_.begin() + long(i));
                return;
            }
    }
    void RemoveAllListeners() { entries_.clear(); }
    size_t ListenerCount() const { return entries_.size(); }

    // Calls every handler in the order they were added. A handler may add or remove handlers (even all of
    // them) or destroy the widget: the call goes on with the list as it was when it began.
    void Invoke(Args... args) const {
        if (entries_.empty()) return;
        std::vector<Entry> copy = entries_;
        for (auto& e : copy) e.fn(args...);
    }

  private:
    struct Entry {
        int id;
        Handler fn;
    };
    std::vector<Entry> entries_;
    int nextId_ = 1;
};

}  // namespace fw
