#pragma once
// Named shared data authored in the scene file (materials, physics materials) and the
// single settings blocks, looked up by type and name.

#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace rv {

class Resources {
public:
    template <class R> void Add(const std::string& name, std::shared_ptr<R> resource) {
        byType_[std::type_index(typeid(R))][name] = std::move(resource);
    }
    template <class R> std::shared_ptr<R> Find(const std::string& name) const {
        auto t = byType_.find(std::type_index(typeid(R)));
        if (t == byType_.end()) {
            return nullptr;
        }
        auto it = t->second.find(name);
        return it == t->second.end() ? nullptr : std::static_pointer_cast<R>(it->second);
    }
    template <class R> std::vector<std::pair<std::string, std::shared_ptr<R>>> All() const {
        std::vector<std::pair<std::string, std::shared_ptr<R>>> out;
        auto t = byType_.find(std::type_index(typeid(R)));
        if (t != byType_.end()) {
            for (const auto& [name, r] : t->second) {
                out.emplace_back(name, std::static_pointer_cast<R>(r));
            }
        }
        return out;
    }

    // A settings block of the scene; default values when the scene does not author it.
    template <class S> S& Settings() {
        auto& slot = settings_[std::type_index(typeid(S))];
        if (!slot) {
            slot = std::make_shared<S>();
        }
        return *std::static_pointer_cast<S>(slot);
    }
    template <class S> void SetSettings(std::shared_ptr<S> s) {
        settings_[std::type_index(typeid(S))] = std::move(s);
    }

private:
    std::map<std::type_index, std::map<std::string, std::shared_ptr<void>>> byType_;
    std::map<std::type_index, std::shared_ptr<void>> settings_;
};

} // namespace rv
