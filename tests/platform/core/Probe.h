#pragma once
// A test component that records its hooks, with one authored field of each kind.

#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/core/TypeRegistry.h"

#include <string>
#include <vector>

namespace rv::test {

struct ProbeLog {
    static inline std::vector<std::string> lines;
};

class Probe : public Component {
public:
    std::string label;
    int count = 0;
    float speed = 0;
    Rgba tint;
    Vec3 offset;
    EaseCurve curve;
    Handle<GameObject> peer;
    Handle<Probe> peerProbe;
    TemplateRef spawn;
    // Copied under the probe in its creation hook, as a ball copies its trail.
    TemplateRef createCopy;
    std::vector<Handle<GameObject>> group;

    void Load(FieldReader& r) override {
        r.Read("label", label);
        r.ReadAtLeast("count", count, 0);
        r.ReadBetween("speed", speed, 0.0f, 10.0f);
        r.Read("tint", tint);
        r.Read("offset", offset);
        r.Read("curve", curve);
        r.Read("peer", peer);
        r.Read("peerProbe", peerProbe);
        r.Read("spawn", spawn);
        r.ReadCopiedOnCreate("createCopy", createCopy);
        r.Read("group", group);
    }
    void OnCreate() override {
        ProbeLog::lines.push_back(label + ":create");
        GetScene().Copy(createCopy, &GetTransform());
    }
    void OnStart() override { ProbeLog::lines.push_back(label + ":start"); }
    void OnUpdate() override {
        ++updates;
        ProbeLog::lines.push_back(label + ":update");
    }
    void OnDestroy() override { ProbeLog::lines.push_back(label + ":destroy"); }

    int updates = 0;
};

// Starts before plain probes, as the statistics object must start before the controller.
class EarlyProbe : public Probe {};

inline void RegisterProbes(TypeRegistry& registry) {
    Engine::RegisterEngineTypes(registry);
    registry.RegisterComponent<Probe>("Probe", 0);
    registry.RegisterComponent<EarlyProbe>("EarlyProbe", -10);
}

inline std::string Fixture(const std::string& name) {
    return std::string(ROLVANE_SOURCE_DIR) + "/tests/fixtures/" + name;
}

} // namespace rv::test
