#pragma once
// Problems found while reading scene data, each naming the file, the object and the field.

#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace rv {

struct LoadError {
    std::string file;
    std::string objectPath;
    std::string field;
    std::string message;
    int line = 0; // 0: not known

    std::string ToString() const;
};

class LoadErrors {
public:
    // A problem already recorded (a template copied in several places) is kept once.
    void Add(std::string file, std::string objectPath, std::string field, std::string message,
             int line = 0);
    bool Empty() const { return list_.empty(); }
    size_t Count() const { return list_.size(); }
    const std::vector<LoadError>& All() const { return list_; }
    void Print(std::ostream& out) const;

private:
    std::vector<LoadError> list_;
    std::set<std::string> seen_;
};

} // namespace rv
