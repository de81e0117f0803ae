#pragma once
// One analytics parameter: a key with either a number or a text.

#include "platform/services/AnalyticsValue.h"

#include <optional>
#include <string>

namespace rv {

struct CustomParameter {
    std::optional<double> doubleValue;
    std::string stringValue;
    std::string key;

    CustomParameter(std::string key, std::string text);
    CustomParameter(std::string key, const char* text) : CustomParameter(key, std::string(text)) {}
    CustomParameter(std::string key, double number);

    // The number when there is one, else the text.
    AnalyticsValue Value() const;
};

} // namespace rv
