/*
 * Builds one JSON object per trace record, stamped with the current frame count, and hands it to
 * the sink.
 */
#include "platform/services/TraceSink.h"

namespace rv {

void TraceSink::Log(const std::string& name, const nlohmann::ordered_json& params) {
    out_->Write(
        {{"frame", clock_.FrameCount()}, {"kind", "log"}, {"name", name}, {"params", params}});
}

void TraceSink::Event(const std::string& name, const nlohmann::ordered_json& args) {
    out_->Write(
        {{"frame", clock_.FrameCount()}, {"kind", "event"}, {"name", name}, {"args", args}});
}

void TraceSink::Write(const std::string& kind, const nlohmann::ordered_json& fields) {
    nlohmann::ordered_json line{{"frame", clock_.FrameCount()}, {"kind", kind}};
    // Fields are added after the stamp in their own order; one named "frame" or "kind" would
    // replace the stamped value.
    for (const auto& [key, value] : fields.items()) {
        line[key] = value;
    }
    out_->Write(line);
}

} // namespace rv
