#pragma once
// The values analytics services take: a number or a text, under a key.

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace rv {

using AnalyticsValue = std::variant<double, std::string>;
// Keys in the order the caller gave them; distinct within one event.
using AnalyticsParameters = std::vector<std::pair<std::string, AnalyticsValue>>;

// Whole numbers are written without a fraction (3, not 3.0), so records read as authored.
inline nlohmann::ordered_json JsonNumber(double value) {
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15) {
        return static_cast<long long>(value);
    }
    return value;
}

inline nlohmann::ordered_json ToJson(const AnalyticsValue& value) {
    if (const double* number = std::get_if<double>(&value)) {
        return JsonNumber(*number);
    }
    return std::get<std::string>(value);
}

inline nlohmann::ordered_json ToJson(const AnalyticsParameters& parameters) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [key, value] : parameters) {
        out[key] = ToJson(value);
    }
    return out;
}

} // namespace rv
