#pragma once
// Where a local service or the trace writes its records: one JSON object per line.

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace rv {

class JsonLineSink {
public:
    virtual ~JsonLineSink() = default;
    virtual void Write(const nlohmann::ordered_json& line) = 0;
};

// Appends to a file, one flushed line per record, so that a crash keeps what came before.
class JsonLinesFile : public JsonLineSink {
public:
    // append: keep what the file holds; otherwise start it empty.
    explicit JsonLinesFile(const std::string& path, bool append = true);
    void Write(const nlohmann::ordered_json& line) override;
    bool IsOpen() const { return out_.is_open(); }

private:
    std::ofstream out_;
};

// Keeps the records for tests to read.
class JsonLinesMemory : public JsonLineSink {
public:
    void Write(const nlohmann::ordered_json& line) override { lines.push_back(line); }
    std::vector<nlohmann::ordered_json> lines;
};

} // namespace rv
