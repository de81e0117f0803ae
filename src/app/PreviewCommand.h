#pragma once
// `rolvane preview --piece NAME [--scene FILE]`: the piece preview in a window (PiecePreview).
// It keeps nothing: the store lives in memory, the window's place is not saved, and no
// service writes a file.

#include "app/AppOptions.h"

#include <ostream>

namespace rv {

class PreviewCommand {
public:
    static int Run(const AppOptions& options, std::ostream& err);
};

} // namespace rv
