/*
 * Turns the fields of one JSON object into C++ values, handing each problem to the context's error
 * list with its file, object path and field, so that reading goes on after a mistake. Take and
 * Skip note the names the caller knows, the Convert overloads test a value's type and range before
 * using it, and Finish, called last, reports the keys left over. References to objects are not
 * looked up here but queued in the context with a callback that assigns them. In a context marked
 * checked, the bookkeeping for unknown fields is left out.
 */
#include "platform/core/FieldReader.h"

#include "platform/core/TypeRegistry.h"

#include <cstdint>
#include <limits>
#include <sstream>

namespace rv {

namespace {

// A double beyond the float range has no float value; converting it is undefined.
bool FitsFloat(const nlohmann::json& v) {
    // Compared as doubles, which hold both float limits exactly: 3e38 passes and 1e39 is refused.
    double d = v.get<double>();
    return d >= -double(std::numeric_limits<float>::max()) &&
           d <= double(std::numeric_limits<float>::max());
}

} // namespace

// The prefix leads to this object from the outermost one: a nested reader with the prefix "move."
// reports its field as "move.duration".
FieldReader::FieldReader(const nlohmann::json& object, LoadContext& context, std::string prefix)
    : object_(object), context_(context), prefix_(std::move(prefix)) {}

bool FieldReader::Has(const char* name) const {
    return object_.contains(name);
}

std::string FieldReader::BoundText(double number) {
    // A stream drops trailing zeros, so 0.5 is shown as "0.5" where std::to_string would give
    // "0.500000".
    std::ostringstream out;
    out << number;
    return out.str();
}

// Marks a field as known without reading it, so Finish does not report it.
void FieldReader::Skip(const char* name) {
    if (!context_.checked) {
        taken_.insert(name);
    }
}

// The name is noted even when the field is absent. Null means absent; a field authored as null
// still gives a pointer, to a JSON null.
const nlohmann::json* FieldReader::Take(const char* name) {
    if (!context_.checked) {
        taken_.insert(name);
    }
    auto it = object_.find(name);
    return it == object_.end() ? nullptr : &*it;
}

// Takes the bare name and adds the prefix, while Fail expects the whole path, as the Convert
// overloads already have it.
void FieldReader::Error(const std::string& name, const std::string& message) {
    Fail(prefix_ + name, message);
}

void FieldReader::Fail(const std::string& field, const std::string& message) {
    context_.errors.Add(context_.file, context_.ObjectPath(), field, message);
}

// Must follow the last read: a key not yet taken by then counts as unknown.
void FieldReader::Finish() {
    if (context_.checked) {
        return;
    }
    for (const auto& [key, value] : object_.items()) {
        if (!taken_.count(key)) {
            Fail(prefix_ + key, "unknown field");
        }
    }
}

void FieldReader::Convert(const nlohmann::json& v, bool& out, const std::string& field) {
    if (!v.is_boolean()) {
        Fail(field, "expected true or false");
        return;
    }
    out = v.get<bool>();
}

void FieldReader::Convert(const nlohmann::json& v, std::vector<bool>& out,
                          const std::string& field) {
    if (!v.is_array()) {
        Fail(field, "expected a list");
        return;
    }
    // The old content goes before the items are read, and a bad item is reported but stays false:
    // [true, 1, true] gives true, false, true and one error at [1].
    out.assign(v.size(), false);
    for (size_t i = 0; i < v.size(); ++i) {
        // The items of a vector<bool> are packed bits that cannot bind to bool&, so each is read
        // through a local.
        bool value = false;
        Convert(v[i], value, field + "[" + std::to_string(i) + "]");
        out[i] = value;
    }
}

void FieldReader::Convert(const nlohmann::json& v, int& out, const std::string& field) {
    // The test is on how the number was written: 3 is accepted, 3.0 is stored as floating point
    // and refused.
    if (!v.is_number_integer()) {
        Fail(field, "expected a whole number");
        return;
    }
    // Compared before converting: a value outside int would wrap.
    bool fits = v.is_number_unsigned()
                    ? v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max())
                    : v.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                          v.get<std::int64_t>() <= std::numeric_limits<int>::max();
    // 3000000000 is stored unsigned and fails the first comparison; -3000000000 is stored signed
    // and fails the second.
    if (!fits) {
        Fail(field, "expected a whole number between " +
                        std::to_string(std::numeric_limits<int>::min()) + " and " +
                        std::to_string(std::numeric_limits<int>::max()));
        return;
    }
    out = v.get<int>();
}

void FieldReader::Convert(const nlohmann::json& v, float& out, const std::string& field) {
    if (!v.is_number()) {
        Fail(field, "expected a number");
        return;
    }
    if (!FitsFloat(v)) {
        Fail(field, "the number is too large");
        return;
    }
    out = v.get<float>();
}

void FieldReader::Convert(const nlohmann::json& v, std::string& out, const std::string& field) {
    if (!v.is_string()) {
        Fail(field, "expected a text");
        return;
    }
    out = v.get<std::string>();
}

bool FieldReader::ReadFloats(const nlohmann::json& v, float* out, size_t count,
                             const std::string& field) {
    if (!v.is_array() || v.size() != count) {
        Fail(field, "expected a list of " + std::to_string(count) + " numbers");
        return false;
    }
    // All numbers are checked before the first is written, so a bad list leaves the output as it
    // was.
    for (size_t i = 0; i < count; ++i) {
        if (!v[i].is_number()) {
            Fail(field, "expected a list of " + std::to_string(count) + " numbers");
            return false;
        }
        if (!FitsFloat(v[i])) {
            Fail(field, "a number in the list is too large");
            return false;
        }
    }
    for (size_t i = 0; i < count; ++i) {
        out[i] = v[i].get<float>();
    }
    return true;
}

void FieldReader::Convert(const nlohmann::json& v, Vec2& out, const std::string& field) {
    float f[2];
    if (ReadFloats(v, f, 2, field)) {
        out = {f[0], f[1]};
    }
}

void FieldReader::Convert(const nlohmann::json& v, Vec3& out, const std::string& field) {
    float f[3];
    if (ReadFloats(v, f, 3, field)) {
        out = {f[0], f[1], f[2]};
    }
}

// A rotation is authored as three Euler angles, so a list of four quaternion components is
// refused.
void FieldReader::Convert(const nlohmann::json& v, Quat& out, const std::string& field) {
    Vec3 euler;
    float f[3];
    if (ReadFloats(v, f, 3, field)) {
        euler = {f[0], f[1], f[2]};
        out = Quat::Euler(euler);
    }
}

void FieldReader::Convert(const nlohmann::json& v, Rgba& out, const std::string& field) {
    if (v.is_string()) {
        if (!Rgba::FromHex(v.get<std::string>().c_str(), out)) {
            Fail(field, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        }
        return;
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        // Alpha starts at 1, so a list of three is opaque: [1, 0, 0] becomes 1, 0, 0, 1.
        float f[4] = {1, 1, 1, 1};
        if (ReadFloats(v, f, v.size(), field)) {
            out = {f[0], f[1], f[2], f[3]};
        }
        return;
    }
    Fail(field, "expected a colour \"#RRGGBB\" or a list of 3 or 4 numbers");
}

// Accepts a preset name, a bare list of keys, or an object holding that list under "keys". The
// curve is replaced only when every key has parsed; the first bad key ends the reading and leaves
// the old curve.
void FieldReader::Convert(const nlohmann::json& v, EaseCurve& out, const std::string& field) {
    if (v.is_string()) {
        if (auto preset = EaseCurve::Preset(v.get<std::string>())) {
            out = *preset;
        } else {
            Fail(field, "unknown curve preset '" + v.get<std::string>() +
                            "' (linear, easeIn, easeOut, easeInOut)");
        }
        return;
    }
    const nlohmann::json* keys = &v;
    if (v.is_object()) {
        auto it = v.find("keys");
        // No nested reader runs over this object, so the size test is what catches extra fields.
        if (it == v.end() || v.size() != 1) {
            Fail(field, "a curve object holds exactly one field, \"keys\"");
            return;
        }
        keys = &*it;
    }
    if (!keys->is_array() || keys->empty()) {
        Fail(field, "expected a preset name or a list of keys [time, value(, in, out)]");
        return;
    }
    std::vector<CurveKey> parsed;
    for (size_t i = 0; i < keys->size(); ++i) {
        const nlohmann::json& k = (*keys)[i];
        std::string keyField = field + "[" + std::to_string(i) + "]";
        if (!k.is_array() || (k.size() != 2 && k.size() != 4)) {
            Fail(keyField, "a key is [time, value] or [time, value, inTangent, outTangent]");
            return;
        }
        float f[4] = {0, 0, 0, 0};
        if (!ReadFloats(k, f, k.size(), keyField)) {
            return;
        }
        // Tangents left out stay unset, which keeps [0, 1] distinct from [0, 1, 0, 0], where both
        // are authored as zero.
        CurveKey key{f[0], f[1], std::nullopt, std::nullopt};
        if (k.size() == 4) {
            key.inTangent = f[2];
            key.outTangent = f[3];
        }
        parsed.push_back(key);
    }
    out = EaseCurve(std::move(parsed));
}

void FieldReader::Convert(const nlohmann::json& v, AnimationInfo& out, const std::string& field) {
    if (!v.is_object()) {
        Fail(field, "expected an object with duration and curve");
        return;
    }
    // The nested reader needs its own Finish, because the outer one sees only the key of the whole
    // object.
    FieldReader nested(v, context_, field + ".");
    nested.Read("duration", out.duration);
    nested.Read("curve", out.curve);
    nested.Finish();
}

// Null clears the reference. An unknown name also leaves it empty, unlike most conversions here,
// which keep the earlier value on an error.
void FieldReader::Convert(const nlohmann::json& v, TemplateRef& out, const std::string& field) {
    if (v.is_null()) {
        out = {};
        return;
    }
    if (!v.is_string()) {
        Fail(field, "expected a template name");
        return;
    }
    out = context_.templates.Find(v.get<std::string>());
    if (!out) {
        Fail(field, "missing template '" + v.get<std::string>() + "'");
    }
}

void FieldReader::ReadCopiedOnCreate(const char* name, TemplateRef& out) {
    Read(name, out);
    // Notes which owner refers to which template, and where that was authored; skipped when the
    // reference is empty or the context has no list of links or no owner.
    if (out && context_.links != nullptr && context_.owner != nullptr) {
        context_.links->push_back({context_.owner, out.Def(), true, context_.file,
                                   context_.ObjectPath(), prefix_ + name});
    }
}

void FieldReader::Convert(const nlohmann::json& v, Handle<GameObject>& out,
                          const std::string& field) {
    // The callback holds a reference to out, so the handle must stay at the same address until the
    // queued references are assigned.
    AddReference(v, field, [&out](GameObject* o) -> std::string {
        out = o;
        return {};
    });
}

// Null queues nothing and leaves the target as it was. Otherwise the path is stored with the
// context's root and the callback, and assign is not called here, so the caller cannot use the
// target yet.
void FieldReader::AddReference(const nlohmann::json& v, const std::string& field,
                               std::function<std::string(GameObject*)> assign) {
    if (v.is_null()) {
        return;
    }
    if (!v.is_string()) {
        Fail(field, "expected an object path");
        return;
    }
    // A context without a pending list has nowhere to queue the path, so a reference is an error
    // there.
    if (context_.pending == nullptr) {
        Fail(field, "object references are not allowed here");
        return;
    }
    if (context_.checked) {
        // Where it was authored only names a problem, and a checked reference resolves.
        context_.pending->push_back(
            {v.get<std::string>(), context_.root, {}, {}, {}, std::move(assign)});
        return;
    }
    context_.pending->push_back({v.get<std::string>(), context_.root, context_.file,
                                 context_.ObjectPath(), field, std::move(assign)});
}

std::string FieldReader::TypeName(const std::type_info& type) const {
    return context_.registry.NameOf(type);
}

} // namespace rv
