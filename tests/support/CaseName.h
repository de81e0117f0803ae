#pragma once
// A parameterised test's case name made from the case's printed form (its PrintTo), so that
// the list of tests and a failure name the case rather than dumping its bytes.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace rv::test {

// Letters and digits kept, a minus spelt out, every other run of characters one underscore.
inline std::string CaseNameOf(const std::string& printed) {
    std::string name;
    for (char c : printed) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += c;
        } else if (c == '-') {
            name += name.empty() || name.back() == '_' ? "minus_" : "_minus_";
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_') {
        name.pop_back();
    }
    return name;
}

struct CaseName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return CaseNameOf(::testing::PrintToString(info.param));
    }
};

} // namespace rv::test
