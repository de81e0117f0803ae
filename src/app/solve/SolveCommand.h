#pragma once
// `rolvane solve`: sweeps the shot space of one piece, or of every pool piece, and prints the
// shares of each outcome and the most forgiving winning shot.

#include <ostream>
#include <string>

namespace rv {

struct SolveOptions {
    std::string piece; // empty with `all`
    bool all = false;
    int angles = 100;
    int pulls = 20;
    int moments = 8;
    int workers = 0; // 0: one per core
    // One piece: the picture file. All pieces: a folder, one picture per piece.
    std::string png;
    // Each level's chance to be won at its first attempt, for a player whose angle and pull
    // stray by `spread` of their ranges.
    bool levels = false;
    float spread = 0.02f;
    // The shot book to bring up to date with the solved pieces; empty: none.
    std::string book;
};

class SolveCommand {
public:
    static int Run(const std::string& scenePath, const SolveOptions& options, std::ostream& out,
                   std::ostream& err);
};

} // namespace rv
