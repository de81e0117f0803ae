/*
 * Picks one shot from a sweep by looking at each strike moment apart. For a moment, the win mask
 * is built, its largest connected winning region is found by flood fill, and all-winning boxes are
 * grown around the cells of that region. Region size decides first and box area second, so a
 * moment with a smaller region than the best so far is passed over without growing boxes.
 */
#include "app/solve/ForgivingShot.h"

#include <vector>

namespace rv {

namespace {

// Win mask of one moment with prefix sums, so that any box is counted at once.
class WinMask {
public:
    WinMask(const SweepResult& sweep, int moment)
        : angles_(sweep.grid.angles), pulls_(sweep.grid.pulls),
          sums_(size_t((angles_ + 1) * (pulls_ + 1)), 0) {
        for (int p = 0; p < pulls_; ++p) {
            for (int a = 0; a < angles_; ++a) {
                int win = sweep.At(moment, p, a).outcome == ShotOutcome::Sunk ? 1 : 0;
                // Sum(p, a) counts the wins in pulls below p and angles below a; row 0 and column
                // 0 stay zero, so the first cells need no special case. The corner is counted in
                // both neighbours and so taken off once.
                Sum(p + 1, a + 1) = win + Sum(p, a + 1) + Sum(p + 1, a) - Sum(p, a);
            }
        }
    }
    bool Win(int p, int a) const { return Wins(p, a, p, a) == 1; }
    // Winning shots in pulls p0..p1 and angles a0..a1, inclusive; 0 outside the grid.
    int Wins(int p0, int a0, int p1, int a1) const {
        if (p0 < 0 || a0 < 0 || p1 >= pulls_ || a1 >= angles_) {
            return 0;
        }
        return Sum(p1 + 1, a1 + 1) - Sum(p0, a1 + 1) - Sum(p1 + 1, a0) + Sum(p0, a0);
    }
    // A box that reaches over the grid's edge counts 0 and so never matches; with pr 1 and ar 2
    // the count must be 15.
    bool AllWin(int p, int a, int pr, int ar) const {
        return Wins(p - pr, a - ar, p + pr, a + ar) == (2 * pr + 1) * (2 * ar + 1);
    }

private:
    int& Sum(int p, int a) { return sums_[size_t(p * (angles_ + 1) + a)]; }
    int Sum(int p, int a) const { return sums_[size_t(p * (angles_ + 1) + a)]; }

    int angles_, pulls_;
    std::vector<int> sums_;
};

// The cells of the largest 4-connected winning region of one moment.
std::vector<int> LargestRegion(const WinMask& mask, int pulls, int angles) {
    // A cell is numbered p * angles + a, so with 10 angles cell 23 is pull 2, angle 3.
    std::vector<int> label(size_t(pulls * angles), -1), best, current, stack;
    for (int start = 0; start < pulls * angles; ++start) {
        if (label[size_t(start)] >= 0 || !mask.Win(start / angles, start % angles)) {
            continue;
        }
        current.clear();
        stack.assign(1, start);
        label[size_t(start)] = start;
        while (!stack.empty()) {
            int cell = stack.back();
            stack.pop_back();
            current.push_back(cell);
            int p = cell / angles, a = cell % angles;
            const int next[4][2] = {{p - 1, a}, {p + 1, a}, {p, a - 1}, {p, a + 1}};
            for (const auto& n : next) {
                if (n[0] < 0 || n[0] >= pulls || n[1] < 0 || n[1] >= angles) {
                    continue;
                }
                int c = n[0] * angles + n[1];
                if (label[size_t(c)] < 0 && mask.Win(n[0], n[1])) {
                    // Marked when pushed, not when popped, so that no cell enters the stack twice.
                    label[size_t(c)] = start;
                    stack.push_back(c);
                }
            }
        }
        if (current.size() > best.size()) {
            best = current;
        }
    }
    return best;
}

} // namespace

ForgivingShot ForgivingShot::Find(const SweepResult& sweep) {
    ForgivingShot out;
    const int angles = sweep.grid.angles, pulls = sweep.grid.pulls;
    long bestArea = 0;
    for (int m = 0; m < sweep.grid.moments; ++m) {
        WinMask mask(sweep, m);
        std::vector<int> region = LargestRegion(mask, pulls, angles);
        if (region.empty() || int(region.size()) < out.regionShots) {
            continue;
        }
        bool largerRegion = int(region.size()) > out.regionShots;
        for (int cell : region) {
            int p = cell / angles, a = cell % angles;
            // Widest box of each height: the one of largest area wins, then the squarer one.
            for (int pr = 0; mask.AllWin(p, a, pr, 0); ++pr) {
                int ar = 0;
                while (mask.AllWin(p, a, pr, ar + 1)) {
                    ++ar;
                }
                long area = long(2 * pr + 1) * long(2 * ar + 1);
                // The first box of a larger region replaces the kept one whatever its area, for
                // example area 1 against 25; after that, boxes compete by area alone, also across
                // moments whose regions are equal in size.
                if (largerRegion || area > bestArea) {
                    largerRegion = false;
                    bestArea = area;
                    out.found = true;
                    out.moment = m;
                    out.pull = p;
                    out.angle = a;
                    out.pullRadius = pr;
                    out.angleRadius = ar;
                    out.regionShots = int(region.size());
                    out.strikeMoment = sweep.At(m, p, a).moment;
                }
            }
        }
    }
    return out;
}

} // namespace rv
