/*
 * Turns each load problem into one line of text and uses that same text as the key that keeps
 * repeats out of the list.
 */
#include "platform/core/LoadErrors.h"

namespace rv {

std::string LoadError::ToString() const {
    std::string text = file;
    if (line > 0) {
        text += ":" + std::to_string(line);
    }
    if (!objectPath.empty()) {
        text += ": object " + objectPath;
    }
    if (!field.empty()) {
        text += ": field " + field;
    }
    return text + ": " + message;
}

void LoadErrors::Add(std::string file, std::string objectPath, std::string field,
                     std::string message, int line) {
    LoadError error{std::move(file), std::move(objectPath), std::move(field), std::move(message),
                    line};
    // The key covers every field, so the same message at another known line is kept; list_ holds
    // first reports in order.
    if (seen_.insert(error.ToString()).second) {
        list_.push_back(std::move(error));
    }
}

void LoadErrors::Print(std::ostream& out) const {
    for (const LoadError& e : list_) {
        out << e.ToString() << '\n';
    }
}

} // namespace rv
