#pragma once
// The --trace record of a run: one JSON line per analytics event logged and per raise of a
// class-wide game event, each stamped with the frame number. See docs/trace-format.md.

#include "platform/core/Clock.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/math/Math.h"
#include "platform/services/JsonLineSink.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace rv {

class TraceSink {
public:
    TraceSink(const Clock& clock, std::unique_ptr<JsonLineSink> out)
        : clock_(clock), out_(std::move(out)) {}

    // {"frame":F,"kind":"log","name":N,"params":{...}}
    void Log(const std::string& name, const nlohmann::ordered_json& params);
    // {"frame":F,"kind":"event","name":N,"args":[...]}
    void Event(const std::string& name, const nlohmann::ordered_json& args);
    // Later kinds (screens, ads) use this: {"frame":F,"kind":K,...fields}.
    void Write(const std::string& kind, const nlohmann::ordered_json& fields);

private:
    const Clock& clock_;
    std::unique_ptr<JsonLineSink> out_;
};

// How an event argument reads in the trace: numbers and texts as themselves, scene objects
// and components by their object's name (null once destroyed), lists as lists.
inline nlohmann::ordered_json TraceValue(bool v) {
    return v;
}
inline nlohmann::ordered_json TraceValue(const std::string& v) {
    return v;
}
inline nlohmann::ordered_json TraceValue(const char* v) {
    return v ? nlohmann::ordered_json(v) : nlohmann::ordered_json();
}
inline nlohmann::ordered_json TraceValue(Vec2 v) {
    return {v.x, v.y};
}
inline nlohmann::ordered_json TraceValue(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline nlohmann::ordered_json TraceValue(const GameObject* o) {
    return o ? nlohmann::ordered_json(o->name) : nlohmann::ordered_json();
}
template <class T>
requires std::is_arithmetic_v<T> &&(!std::is_same_v<T, bool>)nlohmann::ordered_json
    TraceValue(T v) {
    return v;
}
template <class T>
requires std::is_enum_v<T> nlohmann::ordered_json TraceValue(T v) {
    return static_cast<std::underlying_type_t<T>>(v);
}
template <class T>
requires std::is_base_of_v<Component, T> nlohmann::ordered_json TraceValue(const T* c) {
    return c && c->IsAlive() ? nlohmann::ordered_json(c->Object().name) : nlohmann::ordered_json();
}
template <class T> nlohmann::ordered_json TraceValue(const Handle<T>& h) {
    return TraceValue(static_cast<const T*>(h.Get()));
}
template <class T> nlohmann::ordered_json TraceValue(const std::vector<T>& list) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const T& item : list) {
        out.push_back(TraceValue(item));
    }
    return out;
}

} // namespace rv
