#pragma once
// The solver in a process of its own for the autoplay bot. It is forked before the game's
// engine exists, so that the solver's engines and the game's class-wide events never meet;
// the bot asks it for a piece by template name and waits for the most forgiving winning shot,
// which is kept per piece, so each piece is solved once a run. A piece with a fresh entry in
// the shot book is not solved at all.

#include "app/solve/PieceShot.h"
#include "app/solve/ShotBook.h"

#include <map>
#include <memory>
#include <ostream>
#include <string>

#include <sys/types.h>

namespace rv {

class ShotServer {
public:
    // Reads the shot book beside the scene and forks the server; null with the reason when
    // it cannot start. Pieces solved at run time are told to `log`.
    static std::unique_ptr<ShotServer> Start(const std::string& scenePath, const SweepGrid& grid,
                                             int workers, std::ostream& log, std::string& problem);
    ~ShotServer();
    ShotServer(const ShotServer&) = delete;
    ShotServer& operator=(const ShotServer&) = delete;

    // Solves the piece on first asking (blocking), then answers from memory.
    const PieceShot& ShotFor(const std::string& piece);

private:
    explicit ShotServer(std::ostream& log) : log_(log) {}
    PieceShot Ask(const std::string& piece);

    std::ostream& log_;
    ShotBook book_;
    std::map<std::string, std::string> keys_;

    pid_t pid_ = -1;
    int requests_ = -1; // written by us
    int answers_ = -1;  // read by us
    std::map<std::string, PieceShot> shots_;
};

} // namespace rv
