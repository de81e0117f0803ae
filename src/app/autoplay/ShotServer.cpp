/*
 * Runs the solver in a forked child and talks to it over two pipes, one for requests and one for
 * answers. Start loads the piece keys and the shot book, then forks; the child loops in Serve,
 * while the parent keeps the far ends and asks through ShotFor. A request is a piece name and its
 * answer one shot, strictly in turn, so neither side needs message numbers. Closing the pipes is
 * what stops the child.
 */
#include "app/autoplay/ShotServer.h"

#include <cerrno>
#include <cstring>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rv {

namespace {

// What crosses the pipe: the shot without its text, then the text's length and bytes.
struct Wire {
    // The struct crosses as raw bytes, which works because both ends are the same program image
    // after the fork.
    bool solved;
    bool found;
    float angle, pull, moment, period;
    long slideFrames;
    float angleTolerance, pullTolerance;
    ShotSpace space;
};

// The whole buffer through read or write, across short transfers and interrupted calls.
template <class Byte, class Transfer> bool TransferAll(Byte* p, size_t size, Transfer transfer) {
    while (size > 0) {
        ssize_t n = transfer(p, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero is the end of the pipe on a read: the other side has closed before the whole buffer
        // came.
        if (n <= 0) {
            return false;
        }
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool WriteAll(int fd, const void* data, size_t size) {
    return TransferAll(static_cast<const char*>(data), size,
                       [fd](const char* p, size_t n) { return ::write(fd, p, n); });
}

bool ReadAll(int fd, void* data, size_t size) {
    return TransferAll(static_cast<char*>(data), size,
                       [fd](char* p, size_t n) { return ::read(fd, p, n); });
}

bool WriteText(int fd, const std::string& text) {
    uint32_t size = uint32_t(text.size());
    return WriteAll(fd, &size, sizeof size) && WriteAll(fd, text.data(), size);
}

bool ReadText(int fd, std::string& text) {
    uint32_t size = 0;
    // A piece name or a problem is a line or two; anything longer is a broken pipe.
    if (!ReadAll(fd, &size, sizeof size) || size > 64 * 1024) {
        return false;
    }
    text.resize(size);
    return ReadAll(fd, text.data(), size);
}

bool WriteShot(int fd, const PieceShot& s) {
    Wire w{};
    w.solved = s.solved;
    w.found = s.found;
    w.angle = s.angle;
    w.pull = s.pull;
    w.moment = s.moment;
    w.period = s.period;
    w.slideFrames = s.slideFrames;
    w.angleTolerance = s.angleTolerance;
    w.pullTolerance = s.pullTolerance;
    w.space = s.space;
    // The win grid stays behind, so ChanceWithin gives 0 for a shot that came through the pipe.
    return WriteAll(fd, &w, sizeof w) && WriteText(fd, s.problem);
}

bool ReadShot(int fd, PieceShot& s) {
    Wire w{};
    if (!ReadAll(fd, &w, sizeof w) || !ReadText(fd, s.problem)) {
        return false;
    }
    s.solved = w.solved;
    s.found = w.found;
    s.angle = w.angle;
    s.pull = w.pull;
    s.moment = w.moment;
    s.period = w.period;
    s.slideFrames = w.slideFrames;
    s.angleTolerance = w.angleTolerance;
    s.pullTolerance = w.pullTolerance;
    s.space = w.space;
    return true;
}

[[noreturn]] void Serve(const std::string& scenePath, const SweepGrid& grid, int workers,
                        int requests, int answers) {
    // A Ctrl+C in the terminal is for the game, which then closes the pipe.
    signal(SIGINT, SIG_IGN);
    std::string piece;
    // A failed read is the normal way out: the game has closed its end of the request pipe.
    while (ReadText(requests, piece)) {
        if (!WriteShot(answers, PieceShot::Solve(scenePath, piece, grid, workers))) {
            break;
        }
    }
    // Leaves without running exit handlers or flushing stream buffers copied from the parent,
    // which could otherwise write pending output twice.
    _exit(0);
}

} // namespace

std::unique_ptr<ShotServer> ShotServer::Start(const std::string& scenePath, const SweepGrid& grid,
                                              int workers, std::ostream& log,
                                              std::string& problem) {
    std::unique_ptr<ShotServer> server(new ShotServer(log));
    std::string bookPath = ShotBook::PathBeside(scenePath);
    if (!ShotBook::PieceKeys(scenePath, server->keys_, problem)) {
        return nullptr;
    }
    if (!server->book_.Read(bookPath, problem)) {
        // A damaged book only costs time: every piece is solved at run time.
        log << "autoplay: " << problem << "; solving every piece at run time\n";
        server->book_ = ShotBook();
    }
    int requests[2], answers[2];
    if (pipe(requests) != 0) {
        problem = std::string("cannot make a pipe: ") + std::strerror(errno);
        return nullptr;
    }
    if (pipe(answers) != 0) {
        problem = std::string("cannot make a pipe: ") + std::strerror(errno);
        close(requests[0]);
        close(requests[1]);
        return nullptr;
    }
    pid_t pid = fork();
    if (pid < 0) {
        problem = std::string("cannot start the solver process: ") + std::strerror(errno);
        for (int fd : {requests[0], requests[1], answers[0], answers[1]}) {
            close(fd);
        }
        return nullptr;
    }
    if (pid == 0) {
        // The child must drop its copy of the write end: while it held one, its own read of
        // requests would never see the end of the pipe.
        close(requests[1]);
        close(answers[0]);
        Serve(scenePath, grid, workers, requests[0], answers[1]);
    }
    // Likewise, with answers[1] still open here, a read from a dead server would block instead of
    // ending.
    close(requests[0]);
    close(answers[1]);
    server->pid_ = pid;
    server->requests_ = requests[1];
    server->answers_ = answers[0];
    return server;
}

ShotServer::~ShotServer() {
    // Closing comes before the wait, since an idle child leaves its loop only once the request
    // pipe ends; the other order would hang.
    close(requests_);
    close(answers_);
    // The server ends when it reads the end of its pipe; a sweep in progress ends with it.
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

PieceShot ShotServer::Ask(const std::string& piece) {
    PieceShot shot;
    // A dead server closes its end: writing must fail, not kill us.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    bool ok = WriteText(requests_, piece) && ReadShot(answers_, shot);
    sigaction(SIGPIPE, &previous, nullptr);
    if (!ok) {
        // A failed read may have left part of an answer behind, so the shot starts afresh before
        // it gets the reason.
        shot = {};
        shot.problem = "the solver process ended";
    }
    return shot;
}

// Looks in memory, then in the book, then asks the child. A failure is kept like any answer, so
// the piece is not asked for again. The returned reference stays valid as later pieces are added,
// because a map insertion moves no elements.
const PieceShot& ShotServer::ShotFor(const std::string& piece) {
    auto found = shots_.find(piece);
    if (found != shots_.end()) {
        return found->second;
    }
    auto key = keys_.find(piece);
    if (key != keys_.end()) {
        if (const PieceShot* booked = book_.Fresh(piece, key->second)) {
            return shots_.emplace(piece, *booked).first->second;
        }
    }
    log_ << "autoplay: the shot book has no entry for " << piece
         << " as it stands; solving it now\n";
    return shots_.emplace(piece, Ask(piece)).first->second;
}

} // namespace rv
