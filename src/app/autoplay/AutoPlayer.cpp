#include "app/autoplay/AutoPlayer.h"

#include "flow/Generator.h"
#include "flow/Level.h"
#include "flow/LevelManager.h"
#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/services/LocalAdMediation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiRect.h"
#include "play/Ball.h"
#include "play/BallControll.h"
#include "play/Cue.h"
#include "ui/DeadScreen.h"
#include "ui/EndScreen.h"
#include "ui/RestartScreen.h"
#include "ui/UiManager.h"

#include <algorithm>
#include <cmath>

namespace rv {

namespace {

// The bot's own stream, apart from the game's: offset from the game's seed.
constexpr uint64_t BOT_SEED_OFFSET = 0xD1B54A32D192ED03ull;
// A hand is never perfectly straight: the steps of a pull wobble this far sideways.
constexpr float WOBBLE_PIXELS = 3;
constexpr float PIXEL_GRID = 64;

} // namespace

AutoPlayer::AutoPlayer(Engine& engine, ShotServer& shots, float spread, uint64_t seed,
                       std::ostream& log)
    : engine_(engine), shots_(shots), spread_(spread), random_(seed + BOT_SEED_OFFSET), log_(log) {
    LevelManager::OnLevelEnded.Subscribe(this, &AutoPlayer::LevelManager_OnLevelEnded);
}

AutoPlayer::~AutoPlayer() {
    LevelManager::OnLevelEnded.Unsubscribe(this, &AutoPlayer::LevelManager_OnLevelEnded);
}

float AutoPlayer::Normal() {
    // Box-Muller on the raw 64-bit draws, so a seed gives the same errors on every library.
    auto uniform = [this] { return (double(random_() >> 11) + 0.5) * 0x1.0p-53; };
    double u = uniform(), v = uniform();
    return float(std::sqrt(-2 * std::log(u)) * std::cos(2 * M_PI * v));
}

UiManager* AutoPlayer::Ui() {
    if (!ui_) {
        ui_ = engine_.GetScene().FindComponent<UiManager>();
    }
    return ui_.Get();
}

void AutoPlayer::Plan(long frame, InputKind kind, Vec2 at) {
    InputEvent event;
    event.kind = kind;
    // On a grid of 1/64 pixel, far finer than the aim needs, a position and its distance
    // from the window's top are exact, so a recording of the bot replays the same drags.
    event.position = {std::round(at.x * PIXEL_GRID) / PIXEL_GRID,
                      std::round(at.y * PIXEL_GRID) / PIXEL_GRID};
    planned_.push_back({frame, event});
}

void AutoPlayer::BeforeFrame() {
    TrackPieces();
    long next = engine_.clock.FrameCount() + 1;
    if (!planned_.empty()) {
        while (!planned_.empty() && planned_.front().frame <= next) {
            engine_.input.Push(planned_.front().event);
            planned_.pop_front();
        }
        return;
    }
    if (ClickAdCard() || ClickScreen()) {
        resting_ = 0;
        return;
    }
    looking_.Reset();
    Shoot();
}

void AutoPlayer::TrackPieces() {
    if (engine_.clock.FrameCount() > 0 && engine_.clock.DeltaTime() > 0) {
        ++gameFrames_;
    }
    pieces_.erase(
        std::remove_if(pieces_.begin(), pieces_.end(), [](const Piece& p) { return !p.level; }),
        pieces_.end());
    LevelManager* manager = LevelManager::Instance();
    if (manager == nullptr) {
        return;
    }
    // A piece first seen now was made in the frame just run, like every piece of a level
    // at its start, or the fresh copy of a continue.
    for (const Handle<Level>& level : manager->CurrentStages()) {
        if (level && std::none_of(pieces_.begin(), pieces_.end(),
                                  [&](const Piece& p) { return p.level.Get() == level.Get(); })) {
            pieces_.push_back({level, gameFrames_});
        }
    }
}

bool AutoPlayer::ClickAdCard() {
    if (!engine_.Ads().CardShowing()) {
        return false;
    }
    if (auto* local = dynamic_cast<LocalAdMediation*>(&engine_.Ads())) {
        // A rewarded video would be watched to its end; the bot only ever meets
        // interstitials, whose close button comes after their countdown.
        Click(local->Cards().CloseButton());
    }
    return true;
}

bool AutoPlayer::ClickScreen() {
    UiManager* ui = Ui();
    BaseScreen* screen = ui ? ui->CurrentScreen() : nullptr;
    if (screen == nullptr) {
        return false;
    }
    switch (screen->GetScreenType()) {
    case ScreenType::End:
        Click(static_cast<EndScreen*>(screen)->nextLevelButton.Get());
        return true;
    case ScreenType::Restart:
        Click(static_cast<RestartScreen*>(screen)->restartButton.Get());
        return true;
    case ScreenType::Dead:
        // The continue is declined: the restart button shows a moment later.
        Click(static_cast<DeadScreen*>(screen)->restartButton.Get());
        return true;
    default:
        return false;
    }
}

bool AutoPlayer::Click(Button* button) {
    if (button == nullptr || !button->Object().ActiveInHierarchy() || !button->IsInteractable()) {
        return false;
    }
    const UiRect* rect = button->Object().GetComponent<UiRect>();
    if (rect == nullptr) {
        return false;
    }
    Vec2 min, max;
    rect->Placement().ScreenBounds(min, max);
    Vec2 at = (min + max) * 0.5f;
    // Only once the button is where a press lands, not still growing in or covered.
    Graphic* hit = engine_.ui.Raycast(at);
    if (hit == nullptr || hit->Object().GetComponentInParent<Button>() != button) {
        return false;
    }
    if (looking_.Get() != button) {
        looking_ = button;
        lookedFrames_ = 0;
    }
    if (++lookedFrames_ < LOOK_FRAMES) {
        return false;
    }
    long next = engine_.clock.FrameCount() + 1;
    Plan(next, InputKind::PointerDown, at);
    Plan(next + 1, InputKind::PointerUp, at);
    looking_.Reset();
    return true;
}

long AutoPlayer::ReleaseFrame(const PieceShot& shot, long ageFrames, long next, long earliest) {
    if (shot.period <= 0) {
        return earliest;
    }
    // The strike of a release in frame r falls ageFrames + (r - next) + slide game frames
    // after the piece's creation. As the solver does, never within the first period: a
    // shuttle comes round exactly only from the second on.
    long first = ShotSolver::Frames(shot.period);
    for (long n = 0;; ++n) {
        long strike = ShotSolver::Frames(shot.moment + float(n) * shot.period);
        long release = next + strike - ageFrames - shot.slideFrames;
        if (strike >= first && release >= earliest) {
            return release;
        }
    }
}

bool AutoPlayer::PlanDrag(const BallControll& surface, Vec2 ball, float angle, float pull,
                          Drag& drag) const {
    const Screen& screen = engine_.screen;
    float unit = surface.sensor.y * float(screen.height);
    float length = pull * surface.maxDeltaPosition * unit;
    float radians = angle * DEG_TO_RAD;
    // The pull points from the finger back to where the drag began: the finger goes the
    // other way.
    Vec2 away{-std::sin(radians), -std::cos(radians)};
    Vec2 reach = away * (DRAG_START_PIXELS + length);
    const float margin = 2;
    float w = float(screen.width), h = float(screen.height);
    // From the ball if the whole drag fits in the window and the press lands on the
    // surface; else the nearest press that does, or the middle of the window.
    std::vector<Vec2> presses;
    Vec2 fitted = ball;
    fitted.x = std::clamp(fitted.x, margin - std::min(0.0f, reach.x),
                          w - margin - std::max(0.0f, reach.x));
    fitted.y = std::clamp(fitted.y, margin - std::min(0.0f, reach.y),
                          h - margin - std::max(0.0f, reach.y));
    presses.push_back(fitted);
    presses.push_back(Vec2{w / 2, h / 2} - reach * 0.5f);
    for (Vec2 press : presses) {
        Vec2 end = press + reach;
        bool inside = press.x >= 0 && press.y >= 0 && press.x <= w && press.y <= h && end.x >= 0 &&
                      end.y >= 0 && end.x <= w && end.y <= h;
        Graphic* hit = const_cast<Engine&>(engine_).ui.Raycast(press);
        if (!inside || hit == nullptr ||
            hit->Object().GetComponentInParent<BallControll>() != &surface) {
            continue;
        }
        drag.press = press;
        drag.begin = press + away * DRAG_START_PIXELS;
        drag.release = end;
        return true;
    }
    return false;
}

void AutoPlayer::Shoot() {
    LevelManager* manager = LevelManager::Instance();
    if (manager == nullptr || manager->IsLevelEnd()) {
        resting_ = 0;
        return;
    }
    GameObject* cueObject = manager->CurrentCue();
    Cue* cue = cueObject ? cueObject->GetComponent<Cue>() : nullptr;
    Ball* ball = manager->CurrentBall();
    bool ready =
        cue && ball && cue->IsAimingAvailable() && ball->IsStopped() && ball->isShotAvailable;
    resting_ = ready ? resting_ + 1 : 0;
    if (resting_ < SETTLED_FRAMES) {
        return;
    }
    size_t index = manager->currentStageNumber == 1 ? 0 : 1;
    const std::vector<Handle<Level>>& stages = manager->CurrentStages();
    Level* level = index < stages.size() ? stages[index].Get() : nullptr;
    Generator* generator = manager->generator.Get();
    TemplateRef piece = level && generator ? generator->TemplateOf(level) : TemplateRef{};
    auto known = std::find_if(pieces_.begin(), pieces_.end(),
                              [&](const Piece& p) { return p.level.Get() == level; });
    BallControll* surface = engine_.GetScene().FindComponent<BallControll>();
    Camera* camera = engine_.render.MainCamera();
    if (!piece || known == pieces_.end() || surface == nullptr || camera == nullptr) {
        return;
    }
    const PieceShot& shot = shots_.ShotFor(piece.Name());
    float angle = 0, pull = 0.5f;
    ShotSpace space = shot.space;
    if (shot.found) {
        angle = shot.angle;
        pull = shot.pull;
    } else {
        space = {surface->minAngle, surface->maxAngle,
                 surface->maxDeltaPosition > 0
                     ? std::min(1.0f, surface->minDeltaPositionForShot / surface->maxDeltaPosition)
                     : 1.0f,
                 0};
        if (told_.insert(piece.Name()).second) {
            log_ << "autoplay: " << piece.Name() << ": " << shot.problem
                 << "; shooting straight ahead at half strength\n";
        }
    }
    if (spread_ > 0) {
        angle = std::clamp(angle + Normal() * spread_ * (space.maxAngle - space.minAngle),
                           space.minAngle, space.maxAngle);
        pull = std::clamp(pull + Normal() * spread_ * (1 - space.minPull), space.minPull, 1.0f);
    }
    Vec3 onScreen = camera->WorldToScreenPoint(ball->GetTransform().Position());
    Vec2 ballAt = onScreen.z > 0
                      ? Vec2{onScreen.x, onScreen.y}
                      : Vec2{float(engine_.screen.width) / 2, float(engine_.screen.height) / 3};
    Drag drag;
    if (!PlanDrag(*surface, ballAt, angle, pull, drag)) {
        return;
    }
    long next = engine_.clock.FrameCount() + 1;
    long age = gameFrames_ - known->createdAt;
    long release = ReleaseFrame(shot, age, next, next + DRAG_STEPS + 2);
    Plan(next, InputKind::PointerDown, drag.press);
    Plan(next + 1, InputKind::PointerMove, drag.begin);
    Vec2 side{-(drag.release - drag.begin).y, (drag.release - drag.begin).x};
    side = side.Length() > 0 ? side.Normalized() * WOBBLE_PIXELS : Vec2{WOBBLE_PIXELS, 0};
    for (int k = 1; k <= DRAG_STEPS; ++k) {
        Vec2 p = drag.begin + (drag.release - drag.begin) * (float(k) / DRAG_STEPS);
        // The wobble also keeps the steps of a pull straight across out of the dead zone.
        if (k < DRAG_STEPS) {
            p = p + side * (k % 2 ? 1.0f : -1.0f);
        }
        Plan(next + 1 + k, InputKind::PointerMove, p);
    }
    // The pull is held until the moment comes, then let go.
    Plan(release, InputKind::PointerUp, drag.release);
    resting_ = 0;
    shotPiece_ = piece.Name();
    shotShouldWin_ = shot.found && spread_ == 0;
    shotInFlight_ = true;
}

void AutoPlayer::LevelManager_OnLevelEnded(bool isLevelComplete) {
    if (!isLevelComplete && shotInFlight_ && shotShouldWin_) {
        log_ << "autoplay: the solver's winning shot on " << shotPiece_
             << " was lost in the game\n";
    }
    shotInFlight_ = false;
}

} // namespace rv
