/*
 * Runs the solve command, either sweeping chosen pieces or estimating the chance to win each
 * level. The sweeping path gives each piece its own solver, keeps the outcome in a PieceRun, and
 * feeds that to the printed text, the pictures and the shot book. The level path takes shots from
 * the book, sweeps only the pieces the book cannot answer for, and multiplies the pieces' chances.
 * Status 2 means the work stopped before any sweep, 1 that something failed later, and 0 that all
 * went well.
 */
#include "app/solve/SolveCommand.h"

#include "app/solve/ForgivingShot.h"
#include "app/solve/PieceShot.h"
#include "app/solve/ShotBook.h"
#include "app/solve/ShotSpacePicture.h"
#include "app/solve/ShotSweep.h"

#include "flow/Generator.h"
#include "platform/core/RandomSource.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

namespace rv {

namespace {

// Rounds to the given number of decimals, so Fixed(12.68, 1) gives 12.7. snprintf is bounded by
// the buffer and cuts a longer text at 31 characters.
std::string Fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// "angle 12.7 ± 3.6 degrees, pull 0.62 ± 0.09 ..." for the most forgiving winning shot.
std::string BestShotText(const SweepResult& sweep, const ForgivingShot& best) {
    if (!best.found) {
        return "no winning shot";
    }
    // The radii count grid cells, so they are turned into degrees and pull by the distance between
    // neighbouring cells. 100 angles over 99 degrees are 1 degree apart, and a radius of 3 prints
    // as 3.0. A grid of one angle has no neighbour, and the check also avoids dividing by zero.
    float angleStep = sweep.grid.angles > 1 ? (sweep.space.maxAngle - sweep.space.minAngle) /
                                                  float(sweep.grid.angles - 1)
                                            : 0;
    float pullStep =
        sweep.grid.pulls > 1 ? (1 - sweep.space.minPull) / float(sweep.grid.pulls - 1) : 0;
    std::string text = "angle " + Fixed(sweep.AngleAt(best.angle), 1) + " ± " +
                       Fixed(angleStep * float(best.angleRadius), 1) + " degrees, pull " +
                       Fixed(sweep.PullAt(best.pull), 2) + " ± " +
                       Fixed(pullStep * float(best.pullRadius), 2) + " of a full pull";
    // The strike moment is printed only with a positive period; without one, the sweep is cut down
    // to a single moment.
    if (sweep.space.period > 0) {
        text += ", struck " + Fixed(best.strikeMoment, 2) + " s into the " +
                Fixed(sweep.space.period, 2) + " s period";
    }
    return text;
}

// Holds what later steps need from a sweep once its solver is gone. slideFrames is kept here
// because it comes from the solver and not from the sweep, and the book entry needs it.
struct PieceRun {
    PoolPiece piece;
    SweepResult sweep;
    ForgivingShot best;
    long slideFrames = 1;
};

// Fills run only when it returns true. After a failed sweep run.sweep may already hold partial
// data, so the caller must drop the run, as SolveCommand::Run does. The reason has by then been
// written to err.
bool SolvePiece(const std::string& scenePath, const PoolPiece& piece, const SolveOptions& options,
                PieceRun& run, std::ostream& err) {
    ShotSolver solver(scenePath);
    std::string problem;
    if (!solver.SetPiece(piece.name, problem)) {
        err << "rolvane solve: " << piece.name << ": " << problem << "\n";
        return false;
    }
    SweepGrid grid{options.angles, options.pulls, options.moments};
    if (!ShotSweep::Run(solver, grid, options.workers, run.sweep, problem)) {
        err << "rolvane solve: " << piece.name << ": " << problem << "\n";
        return false;
    }
    run.piece = piece;
    run.best = ForgivingShot::Find(run.sweep);
    run.slideFrames = solver.SlideFrames();
    return true;
}

bool WritePicture(const std::string& path, const PieceRun& run, std::ostream& out,
                  std::ostream& err) {
    if (!ShotSpacePicture::Write(path, run.sweep, run.best)) {
        err << "rolvane solve: cannot write " << path << "\n";
        return false;
    }
    out << "picture: " << path << " (angle across, pull up; green sunk, grey stopped, red "
        << "hazard, blue out of bounds, violet fell, yellow undecided; white box: the most "
        << "forgiving shot)\n";
    return true;
}

void PrintPiece(const PieceRun& run, std::ostream& out) {
    const SweepResult& s = run.sweep;
    out << run.piece.name << " (" << run.piece.pool << " pool): " << s.shots.size() << " shots, "
        << s.grid.angles << " angles from " << Fixed(s.space.minAngle, 0) << " to "
        << Fixed(s.space.maxAngle, 0) << " degrees x " << s.grid.pulls << " pulls from "
        << Fixed(s.space.minPull, 2) << " to 1";
    if (s.space.period > 0) {
        out << " x " << s.grid.moments << " moments over the movers' " << Fixed(s.space.period, 2)
            << " s period";
    }
    out << "; " << Fixed(s.wallSeconds, 2) << " s on " << s.workers << " workers\n";
    auto shares = s.Shares();
    // The outcome's number doubles as its index into shares, so this prints a line for each
    // outcome, including those at 0 %.
    for (int o = 0; o < SHOT_OUTCOME_COUNT; ++o) {
        char line[64];
        std::snprintf(line, sizeof line, "  %-14s %6.1f %%\n", OutcomeName(ShotOutcome(o)),
                      shares[size_t(o)] * 100);
        out << line;
    }
    out << "most forgiving winning shot: " << BestShotText(s, run.best);
    if (run.best.found) {
        out << " (a region of " << run.best.regionShots << " winning shots)";
    }
    out << "\n";
}

void PrintTable(const std::vector<PieceRun>& runs, std::ostream& out) {
    char line[256];
    // Each heading is one character wider than the number format below it, which leaves room for
    // the percent sign: %7s stands over %6.1f%%.
    std::snprintf(line, sizeof line, "%-18s %-7s %7s %8s %7s %7s %6s %10s  %s\n", "piece", "pool",
                  "sunk", "stopped", "hazard", "out", "fell", "undecided", "most forgiving shot");
    out << line;
    for (const PieceRun& run : runs) {
        auto sh = run.sweep.Shares();
        auto pc = [&](ShotOutcome o) { return sh[size_t(o)] * 100; };
        std::snprintf(
            line, sizeof line, "%-18s %-7s %6.1f%% %7.1f%% %6.1f%% %6.1f%% %5.1f%% %9.1f%%  ",
            run.piece.name.c_str(), run.piece.pool.c_str(), pc(ShotOutcome::Sunk),
            pc(ShotOutcome::Stopped), pc(ShotOutcome::Hazard), pc(ShotOutcome::OutOfBounds),
            pc(ShotOutcome::Fell), pc(ShotOutcome::Undecided));
        // The last column has no fixed width, so it goes straight to the stream and does not use
        // up the line buffer.
        out << line << BestShotText(run.sweep, run.best) << "\n";
    }
}

// Prints the scene's problems and returns the exit status, so that a caller can return the result
// directly.
int SceneProblems(const ShotSolver& probe, const std::string& scenePath, std::ostream& err) {
    probe.Errors().Print(err);
    err << "rolvane solve: the scene " << scenePath << " has " << probe.Errors().Count()
        << (probe.Errors().Count() == 1 ? " problem\n" : " problems\n");
    return 2;
}

// The game's own draw of a position's pool, over every value its random draw can take.
std::array<double, 3> TypeShares(const Generator::GenerationLevelInfo& info) {
    // Stands in for the random source and hands back the value set by the loop, whatever the range
    // asked for. An empty range gives min. Inside this function the name hides the Fixed that
    // formats numbers.
    struct Fixed : RandomSource {
        int value = 0;
        int Range(int min, int max) override { return max > min ? value : min; }
    } fixed;
    std::array<double, 3> shares{};
    // Weights that are all zero still get one pass, with a draw of 0, which counts wholly as Easy.
    int total = std::max(1, info.easyLevelWeight + info.mediumLevelWeight + info.hardLevelWeight);
    for (fixed.value = 0; fixed.value < total; ++fixed.value) {
        // Running the real rule keeps its uneven edges in the result: weights 50, 30 and 20 give
        // shares 0.51, 0.30 and 0.19. The index is the level type's number, and RunLevels reads
        // the slots as easy, medium and hard.
        shares[size_t(info.GetLevelTypeByWeight(fixed))] += 1.0 / double(total);
    }
    return shares;
}

// Reads the scene first, then finds a shot for every pool piece, and only then computes the
// levels, since a table level can name pieces from any pool. A piece that cannot be solved ends
// the run with status 1, because a chance computed without it would mislead.
int RunLevels(const std::string& scenePath, const SolveOptions& options, std::ostream& out,
              std::ostream& err) {
    std::vector<PoolPiece> pieces;
    std::vector<std::vector<std::string>> table;
    Generator::GenerationStageInfo last;
    {
        // The probe lives only in this block. Names and the last plan are copied out of it,
        // because the generator it hands over must not be used once the probe is gone.
        ShotSolver probe(scenePath);
        if (!probe.Loaded()) {
            return SceneProblems(probe, scenePath, err);
        }
        pieces = probe.Pieces();
        const Generator* generator = probe.GetGenerator();
        for (const Generator::Stage& stage : generator->stages) {
            table.emplace_back();
            for (const TemplateRef& t : stage.levels) {
                table.back().push_back(t ? t.Name() : "");
            }
        }
        if (generator->generationStageInfos.empty()) {
            err << "rolvane solve: the generator has no plans for the levels after its table\n";
            return 2;
        }
        last = generator->generationStageInfos.back();
    }
    // Without a book option the one beside the scene is read. It is not written back: the write
    // below needs a path given in the options.
    std::string bookPath = options.book.empty() ? ShotBook::PathBeside(scenePath) : options.book;
    ShotBook book;
    std::map<std::string, std::string> keys;
    std::string problem;
    if (!ShotBook::PieceKeys(scenePath, keys, problem) || !book.Read(bookPath, problem)) {
        err << "rolvane solve: " << problem << "\n";
        return 2;
    }
    std::map<std::string, PieceShot> shots;
    std::map<std::string, std::vector<double>> pools;
    bool swept = false;
    SweepGrid grid{options.angles, options.pulls, options.moments};
    for (const PoolPiece& piece : pieces) {
        // An entry is used only if the book accepts it for the piece's present key; otherwise the
        // piece is swept now with the grid from the options.
        if (const PieceShot* fresh = book.Fresh(piece.name, keys[piece.name])) {
            shots[piece.name] = *fresh;
        } else {
            err << "rolvane solve: the shot book has no entry for " << piece.name
                << " as it stands; sweeping it\n";
            PieceShot shot = PieceShot::Solve(scenePath, piece.name, grid, options.workers);
            if (!shot.solved) {
                err << "rolvane solve: " << piece.name << ": " << shot.problem << "\n";
                return 1;
            }
            book.Set(piece.name, keys[piece.name], shot);
            shots[piece.name] = shot;
            swept = true;
        }
        // Chances are grouped by pool name here for the averages that mean takes further down.
        pools[piece.pool].push_back(shots[piece.name].ChanceWithin(options.spread));
    }
    if (swept && !options.book.empty() && !book.Write(bookPath, problem)) {
        err << "rolvane solve: " << problem << "\n";
        return 1;
    }
    out << "Chance to win each level at its first attempt, aiming each piece's most forgiving "
           "shot with an error of "
        << Fixed(options.spread * 100, 1) << " % of the angle and the pull ranges:\n";
    char line[128];
    std::snprintf(line, sizeof line, "%5s  %6s  %7s  %s\n", "level", "stages", "chance", "pieces");
    out << line;
    for (size_t level = 0; level < table.size(); ++level) {
        double chance = 1;
        std::string names;
        for (const std::string& name : table[level]) {
            auto shot = shots.find(name);
            // A level is won at the first attempt only if each of its pieces is, so the chances
            // multiply: 0.9 and 0.8 give 72.0 %. A name with no shot among the pool pieces brings
            // the level to 0.
            chance *= shot == shots.end() ? 0 : shot->second.ChanceWithin(options.spread);
            names += (names.empty() ? "" : ", ") + name;
        }
        std::snprintf(line, sizeof line, "%5zu  %6zu  %5.1f %%  ", level + 1, table[level].size(),
                      chance * 100);
        out << line << names << "\n";
    }
    // Positions are drawn one by one, so the chance of a drawn level is the product of each
    // position's average over its pools.
    auto mean = [&](const char* pool) {
        // The names passed in must match the pool names the solver reports. A pool without pieces
        // averages to 0, which also keeps the division from meeting a zero size.
        const std::vector<double>& c = pools[pool];
        double sum = 0;
        for (double x : c) {
            sum += x;
        }
        return c.empty() ? 0.0 : sum / double(c.size());
    };
    double drawn = 1;
    for (const Generator::GenerationLevelInfo& info : last.generationLevelInfos) {
        std::array<double, 3> shares = TypeShares(info);
        // With shares 0.51, 0.30 and 0.19 and pool averages 0.9, 0.8 and 0.5, a position is worth
        // 0.459 + 0.24 + 0.095 = 0.794. Two such positions give about 63 %.
        drawn *= shares[0] * mean("easy") + shares[1] * mean("medium") + shares[2] * mean("hard");
    }
    out << "levels after " << table.size() << ", drawn from the last plan ("
        << last.generationLevelInfos.size() << " pieces): " << Fixed(drawn * 100, 1)
        << " % on average\n";
    return 0;
}

} // namespace

// The levels option takes over the whole run, so the piece, all and png options have no effect
// with it. Otherwise the order is to choose pieces, prepare the folder, sweep, print, and update
// the book last.
int SolveCommand::Run(const std::string& scenePath, const SolveOptions& options, std::ostream& out,
                      std::ostream& err) {
    if (options.levels) {
        return RunLevels(scenePath, options, out, err);
    }
    std::vector<PoolPiece> pieces;
    {
        ShotSolver probe(scenePath);
        if (!probe.Loaded()) {
            probe.Errors().Print(err);
            err << "rolvane solve: the scene " << scenePath << " has " << probe.Errors().Count()
                << (probe.Errors().Count() == 1 ? " problem\n" : " problems\n");
            return 2;
        }
        for (const PoolPiece& p : probe.Pieces()) {
            if (options.all || p.name == options.piece) {
                pieces.push_back(p);
            }
        }
        if (pieces.empty()) {
            err << "rolvane solve: '" << options.piece << "' is not a piece of the scene's pools; "
                << "they are:";
            for (const PoolPiece& p : probe.Pieces()) {
                err << " " << p.name;
            }
            err << "\n";
            return 2;
        }
    }
    if (options.all && !options.png.empty()) {
        // The folder is made before the sweeps, so a bad path fails at once and not after long
        // work. A folder that already exists is no error.
        std::error_code ec;
        std::filesystem::create_directories(options.png, ec);
        if (ec) {
            err << "rolvane solve: cannot make the folder " << options.png << ": " << ec.message()
                << "\n";
            return 2;
        }
    }
    std::vector<PieceRun> runs;
    int status = 0;
    for (const PoolPiece& piece : pieces) {
        PieceRun run;
        // One failed piece does not stop the others. It sets the status to 1 and is left out of
        // runs, so it gets no table row and its entry in a readable book stays as it was.
        if (!SolvePiece(scenePath, piece, options, run, err)) {
            status = 1;
            continue;
        }
        if (!options.all) {
            PrintPiece(run, out);
        }
        if (!options.png.empty()) {
            std::string path = options.all ? options.png + "/" + piece.name + ".png" : options.png;
            if (!WritePicture(path, run, out, err)) {
                // A picture that cannot be written costs only the status; the sweep still counts
                // for the table and the book.
                status = 1;
            }
        }
        runs.push_back(std::move(run));
    }
    if (options.all) {
        PrintTable(runs, out);
    }
    if (!options.book.empty()) {
        ShotBook book;
        std::map<std::string, std::string> keys;
        std::string problem;
        if (!ShotBook::PieceKeys(scenePath, keys, problem)) {
            err << "rolvane solve: " << problem << "\n";
            return 1;
        }
        // The book is read before it is changed so that entries of pieces not swept this time
        // survive the write.
        if (!book.Read(options.book, problem)) {
            // Every entry can be swept again; the sweeps just made are not thrown away.
            err << "rolvane solve: " << problem << "; it is written anew\n";
            book = ShotBook();
        }
        for (const PieceRun& run : runs) {
            book.Set(run.piece.name, keys[run.piece.name],
                     PieceShot::FromSweep(run.sweep, run.best, run.slideFrames));
        }
        if (!book.Write(options.book, problem)) {
            err << "rolvane solve: " << problem << "\n";
            return 1;
        }
        out << "shot book: " << options.book << " (" << book.Size() << " pieces)\n";
    }
    // Still 1 if a piece or picture failed earlier, even though the book was written.
    return status;
}

} // namespace rv
