#pragma once
// `rolvane generate-stages --scene FILE [--seed S]`: fills the prebuilt stage table of the
// scene's Generator from its plans and fixed lists, and writes it back into the file in place
// of the old table, leaving every other byte of the file as it was.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace rv {

int GenerateStages(const std::string& scenePath, std::optional<uint64_t> seed, std::ostream& out,
                   std::ostream& err);

} // namespace rv
