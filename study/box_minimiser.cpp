#include "study/box_minimiser.h"

#include <nlopt.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace {

// The loss an infeasible point scores: the worst.
constexpr double kInfeasibleLoss = 1.0;

// A number in [0, 1) from `state` (SplitMix64): the further starts' draws, fixed by the seed.
double UnitDraw(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

// The search in coordinates u in [0, 1] over the free coordinates (low < high); the fixed
// ones keep their value.
class Search {
  public:
    Search(const BoxSearch& search, const BoxLoss& loss) : search_(search), loss_(loss) {
        for (std::size_t k = 0; k < search.low.size(); ++k) {
            if (search.low[k] < search.high[k]) {
                free_.push_back(k);
            }
        }
    }

    std::size_t FreeCount() const { return free_.size(); }

    // The point of the box at `u`.
    std::vector<double> PointAt(const std::vector<double>& u) const {
        std::vector<double> x = search_.low;
        for (std::size_t j = 0; j < free_.size(); ++j) {
            const std::size_t k = free_[j];
            x[k] = std::lerp(search_.low[k], search_.high[k], std::clamp(u[j], 0.0, 1.0));
        }
        return x;
    }

    // `x` (clamped into the box) in coordinates u.
    std::vector<double> CoordinatesOf(const std::vector<double>& x) const {
        std::vector<double> u;
        for (std::size_t k : free_) {
            const double v = std::clamp(x[k], search_.low[k], search_.high[k]);
            u.push_back((v - search_.low[k]) / (search_.high[k] - search_.low[k]));
        }
        return u;
    }

    // The loss at u for NLopt: remembered points are not evaluated again; a new point past
    // `limit_` evaluations stops the stage.
    double Loss(const std::vector<double>& u) {
        const std::vector<double> x = PointAt(u);
        if (const auto seen = index_.find(x); seen != index_.end()) {
            return Score(result_.evaluations[seen->second]);
        }
        if (static_cast<int>(result_.evaluations.size()) >= limit_) {
            throw nlopt::forced_stop();
        }
        if (search_.stop && search_.stop()) {
            result_.stopped = true;
            throw nlopt::forced_stop();
        }
        std::optional<double> value = loss_(x);
        if (value && !(*value >= 0 && *value <= 1)) {
            value = std::isnan(*value) ? std::nullopt : std::optional(std::clamp(*value, 0., 1.));
        }
        const std::size_t i = result_.evaluations.size();
        result_.evaluations.push_back({x, value});
        index_.emplace(x, i);
        if (value && (!result_.best || *value < *result_.evaluations[*result_.best].loss)) {
            result_.best = i;
        }
        if (search_.progress) {
            search_.progress(static_cast<int>(result_.evaluations.size()), search_.budget);
        }
        return Score(result_.evaluations[i]);
    }

    // Runs `algorithm` from u0 until it converges or `limit` evaluations are done in all.
    // A local stage stops once its steps are below 1e-7 of the box.
    void Stage(nlopt::algorithm algorithm, std::vector<double> u0, int limit, double step = 0) {
        limit_ = limit;
        if (result_.stopped || static_cast<int>(result_.evaluations.size()) >= limit_) {
            return;
        }
        const auto n = static_cast<unsigned>(free_.size());
        nlopt::opt opt(algorithm, n);
        opt.set_lower_bounds(std::vector<double>(n, 0.0));
        opt.set_upper_bounds(std::vector<double>(n, 1.0));
        opt.set_min_objective([](const std::vector<double>& u, std::vector<double>&,
                                 void* self) { return static_cast<Search*>(self)->Loss(u); },
                              this);
        // Remembered points cost nothing; the evaluations are counted in Loss.
        opt.set_maxeval(100 * std::max(search_.budget, 1));
        if (step > 0) {
            opt.set_initial_step(step);
            opt.set_xtol_abs(1e-7);
        }
        double value = 0;
        try {
            opt.optimize(u0, value);
        } catch (const nlopt::forced_stop&) {
            // the stage's budget is spent
        } catch (const nlopt::roundoff_limited&) {
            // as far as it can go
        } catch (const std::runtime_error&) {
            // NLopt gave up (a generic failure); the evaluations so far stand
        }
    }

    // The best point so far in coordinates u.
    std::vector<double> BestCoordinates() const {
        return CoordinatesOf(result_.evaluations[result_.best.value_or(0)].x);
    }

    // Evaluates x directly (the start), clamped into the box.
    void Evaluate(const std::vector<double>& x) {
        limit_ = std::max(search_.budget, 1);
        try {
            Loss(CoordinatesOf(x));
        } catch (const nlopt::forced_stop&) {
            // stopped before it began
        }
    }

    bool Stopped() const { return result_.stopped; }

    BoxResult Take() { return std::move(result_); }

  private:
    static double Score(const BoxEvaluation& e) { return e.loss.value_or(kInfeasibleLoss); }

    const BoxSearch& search_;
    const BoxLoss& loss_;
    std::vector<std::size_t> free_;
    BoxResult result_;
    std::map<std::vector<double>, std::size_t> index_;
    int limit_ = 0;
};

} // namespace

const char* BoxMethod(BoxMethodKind kind) {
    return kind == BoxMethodKind::Multistart
               ? "Subplex (NLopt) from the start and from starts drawn about it; best of all "
                 "evaluations"
               : "DIRECT-L global search, then Subplex polish (NLopt); best of all evaluations";
}

BoxResult MinimiseInBox(const BoxSearch& search, const BoxLoss& loss) {
    if (search.low.size() != search.high.size() || search.start.size() != search.low.size()) {
        throw std::invalid_argument("the box and the start differ in size");
    }
    Search s(search, loss);
    const int budget = std::max(search.budget, 1);

    // Step: the start point
    s.Evaluate(search.start);
    if (s.FreeCount() == 0 || s.Stopped()) {
        return s.Take();
    }

    if (search.method == BoxMethodKind::Multistart) {
        // Step: Subplex from each start in turn, each to its share of the budget
        const int starts = std::max(search.starts, 1);
        std::uint64_t state = search.seed;
        const std::vector<double> u0 = s.CoordinatesOf(search.start);
        for (int k = 0; k < starts && !s.Stopped(); ++k) {
            std::vector<double> u = u0;
            if (k > 0) {
                for (double& v : u) {
                    v = std::clamp(v + 0.25 * (2 * UnitDraw(state) - 1), 0.0, 1.0);
                }
            }
            const int limit = static_cast<int>(static_cast<long long>(budget) * (k + 1) / starts);
            s.Stage(nlopt::LN_SBPLX, u, std::max(limit, 1), 0.05);
        }
        return s.Take();
    }

    // Step: global search, two thirds of the budget
    const std::vector<double> centre(s.FreeCount(), 0.5);
    s.Stage(nlopt::GN_DIRECT_L, centre, std::max(1, 2 * budget / 3));

    // Step: local polish from the best point so far
    s.Stage(nlopt::LN_SBPLX, s.BestCoordinates(), budget, 0.05);

    // Step: the global search goes on with what is left
    s.Stage(nlopt::GN_DIRECT_L, centre, budget);
    return s.Take();
}
