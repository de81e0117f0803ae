/*
 * Each constructor fills one of the two value fields, and Value looks for the number first to tell
 * which one.
 */
#include "services/CustomParameter.h"

namespace rv {

CustomParameter::CustomParameter(std::string key_, std::string text)
    : stringValue(std::move(text)), key(std::move(key_)) {}

CustomParameter::CustomParameter(std::string key_, double number)
    : doubleValue(number), key(std::move(key_)) {}

AnalyticsValue CustomParameter::Value() const {
    if (doubleValue) {
        return *doubleValue;
    }
    return stringValue;
}

} // namespace rv
