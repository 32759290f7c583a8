#include "analysis/ray_walk.h"

#include "analysis/fresnel.h"

#include <algorithm>
#include <cmath>

namespace {

// Where a ray is: in the cavity's air, or in layer `layer` of site `site` (0 inside the body,
// k between the site's circles k - 1 and k).
constexpr int kInCavity = -1;

// The state of the ray being walked.
struct Ray {
    Vec3 p;                  // position
    Vec3 d;                  // unit direction
    double power = 1;        // power left
    bool packet = false;     // below kPacketPower: absorption decided by chance
    int site = kInCavity;    // the site it is in
    int layer = 0;           // its layer there
    int left = kInCavity;    // in the cavity: the site it last left outwards
    long long events = 0;    // events so far
    double rodPath = 0;      // path travelled inside rods so far
    int wallReflections = 0; // reflections at the wall so far
    bool arrived = false;    // has reached a rod's surface
    double nm = 0;           // wavelength (spectral scenes)
};

// Everything one walk reads and writes.
struct Walk {
    const TracedScene& traced;
    RandomStream& random;
    RayOutcome& out;
    std::span<RodDeposits> deposits;
    RodEntryObserver* observer;
    Ray ray;
};

// Power `p` ends in `fate` and, when slot >= 0, in that body's slot; a rod's share is also
// split by the wall reflections before it.
[[gnu::always_inline]] inline void Deposit(Walk& w, int fate, int slot, double p) {
    RayOutcome& out = w.out;
    out.Add(fate, p);
    if (slot >= 0) {
        out.Add(slot, p);
    }
    if (fate == kRod) {
        out.Add(kPath0 + std::min(w.ray.wallReflections, 3), p);
    }
}

// The absorber (fate, slot) takes the share 1 - keep of the ray's power. False when the ray
// ends there (a packet absorbed whole).
[[gnu::always_inline]] inline bool Attenuate(Walk& w, int fate, int slot, double keep) {
    Ray& ray = w.ray;
    if (keep >= 1) {
        return true;
    }
    if (!ray.packet) {
        const double lost = ray.power * (1 - keep);
        Deposit(w, fate, slot, lost);
        ray.power -= lost;
        ray.packet = ray.power < kPacketPower;
        return true;
    }
    if (w.random.Uniform() < keep) {
        return true;
    }
    Deposit(w, fate, slot, ray.power);
    return false;
}

// The ray's whole power ends in (fate, slot).
[[gnu::always_inline]] inline bool End(Walk& w, int fate, int slot = -1) {
    Deposit(w, fate, slot, w.ray.power);
    return false;
}

// The mean depth, as a share of the length, at which a uniform beam absorbed with optical
// depth x along a length deposits its absorbed power: 1/x - 1/(e^x - 1).
double MeanDepthShare(double x) {
    if (x < 1e-3) {
        return 0.5 - x / 12 + x * x * x / 720;
    }
    return 1 / x - 1 / std::expm1(x);
}

// The rod deposits that power absorbed in this layer of this site lands on, or nullptr.
RodDeposits* MapOf(Walk& w, const Site& site, int layer) {
    if (site.kind != SiteKind::Rod || layer != 0 ||
        static_cast<std::size_t>(site.body) >= w.deposits.size()) {
        return nullptr;
    }
    return &w.deposits[static_cast<std::size_t>(site.body)];
}

// z folded back between the end caps at +-half, as the ray's mirror images run.
double FoldZ(double z, double half) {
    const double height = 2 * half;
    double u = std::fmod(z + half, 2 * height);
    if (u < 0) {
        u += 2 * height;
    }
    return (u > height ? 2 * height - u : u) - half;
}

// Absorbs along the straight piece of length len, alpha per length, in medium m, that starts
// the distance `from` along the ray's current leg: the share 1 - exp(-alpha len) of the
// power, which goes to `fate` and m's slot; a rod's absorption is put on its map at a depth
// drawn from its distribution along the piece. False when the ray ends there.
bool AbsorbAlong(Walk& w, const Medium& m, double alpha, int fate, RodDeposits* map, double from,
                 double len) {
    Ray& ray = w.ray;
    const bool rod = fate == kRod;
    const double half = w.traced.scene.height / 2;
    const auto absorb = [&](double depth, double p) {
        const double s = from + depth;
        map->Absorb(ray.p.x + s * ray.d.x, ray.p.y + s * ray.d.y,
                    FoldZ(ray.p.z + s * ray.d.z, half), p);
    };
    if (alpha == 0 || len <= 0) {
        ray.rodPath += rod ? len : 0;
        return true;
    }
    const double opticalDepth = alpha * len;
    const double taken = -std::expm1(-opticalDepth); // share absorbed along the piece
    if (ray.packet && w.random.Uniform() >= taken) {
        ray.rodPath += rod ? len : 0; // the packet passes
        return true;
    }
    const double depth = -std::log1p(-w.random.Uniform() * taken) / alpha;
    if (ray.packet) {
        if (map != nullptr) {
            absorb(depth, ray.power);
        }
        if (rod) {
            w.out.Add(kAbsorbedPath, ray.power * (ray.rodPath + depth));
        }
        Deposit(w, fate, m.slot, ray.power);
        return false;
    }
    const double absorbed = ray.power * taken;
    if (map != nullptr) {
        absorb(depth, absorbed);
    }
    if (rod) {
        w.out.Add(kAbsorbedPath, absorbed * (ray.rodPath + MeanDepthShare(opticalDepth) * len));
        ray.rodPath += len;
    }
    Deposit(w, fate, m.slot, absorbed);
    ray.power -= absorbed;
    ray.packet = ray.power < kPacketPower;
    return true;
}

// The share of power that k end-cap reflections of reflectivity r leave.
double CapsKeep(double r, long long k) {
    if (k <= 4) {
        double keep = r;
        for (long long i = 1; i < k; ++i) {
            keep *= r;
        }
        return keep;
    }
    return std::pow(r, static_cast<double>(k));
}

// The share of power an end of the rod returns into it, for light inside it along a
// direction of vertical component dz: its cap mirror's reflectance for mirror ends; for a
// polished face, the face's Fresnel reflectance (total beyond the critical angle) and, for
// what it lets out, the cap mirror behind it, back and forth: R + (1 - R)^2 Rc / (1 - R Rc).
double RodEndKeep(const TracedScene& traced, const Site& site, double dz) {
    const RodSpec& rod = traced.scene.rods[static_cast<std::size_t>(site.body)];
    const double capsR = traced.scene.capsReflectance;
    if (rod.ends == RodEnds::Mirror) {
        return traced.rodEndMirror ? *traced.rodEndMirror : capsR;
    }
    const double index = rod.model == RodModel::Dielectric ? rod.index : 1;
    const double face = SplitAtInterface(index, std::fabs(dz)).reflectance;
    if (face >= 1) {
        return 1;
    }
    return 1 - (1 - face) * (1 - capsR) / (1 - face * capsR);
}

// Travels the in-plane path length t (a 3-D path length) through medium m, folded at the end
// caps, which return the share capsR at each reflection; absorbed power goes to `fate`. False
// when the ray ends.
[[gnu::always_inline]] inline bool Travel(Walk& w, double t, const Medium& m, int fate,
                                          RodDeposits* map, double capsR) {
    Ray& ray = w.ray;
    const double half = w.traced.scene.height / 2;
    const CapPassage caps = PassCaps(half, ray.p.z, ray.d.z, t);
    const double alpha = m.table < 0 ? m.absorption : AbsorptionAt(w.traced, m, ray.nm);
    if (alpha == 0 || caps.crossings == 0 || capsR >= 1) {
        // the order of the absorbers does not matter: one piece
        if (caps.crossings > 0 && !Attenuate(w, kCaps, -1, CapsKeep(capsR, caps.crossings))) {
            return false;
        }
        if (alpha == 0) {
            ray.rodPath += fate == kRod ? t : 0;
        } else if (!AbsorbAlong(w, m, alpha, fate, map, 0, t)) {
            return false;
        }
    } else {
        // absorption piece by piece between the end-cap reflections
        const long long pieces = caps.crossings + 1;
        ray.events += pieces - 1;
        if (ray.events > kMaxEvents) {
            return End(w, kLimit);
        }
        double start = 0;
        for (long long j = 0; j < pieces; ++j) {
            const bool last = j + 1 == pieces;
            double end = last ? t : caps.firstAt + static_cast<double>(j) * caps.spacing;
            end = std::clamp(end, start, t);
            if (!AbsorbAlong(w, m, alpha, fate, map, start, end - start)) {
                return false;
            }
            if (!last && !Attenuate(w, kCaps, -1, capsR)) {
                return false;
            }
            start = end;
        }
    }
    ray.p = {ray.p.x + t * ray.d.x, ray.p.y + t * ray.d.y, caps.z};
    ray.d.z = caps.dz;
    return true;
}

// The air of the cavity.
constexpr Medium kAir{};

// The medium just outside circle k of the site.
const Medium& Outside(const Site& site, int k) {
    return k + 1 < site.circles ? site.medium[k + 1] : kAir;
}

// Moves the ray out of circle k of site `s` into what lies beyond it.
void StepOutOf(Walk& w, int s, int k) {
    Ray& ray = w.ray;
    const Site& site = w.traced.sites[static_cast<std::size_t>(s)];
    if (k + 1 < site.circles) {
        ray.layer = k + 1;
        return;
    }
    ray.site = kInCavity;
    ray.left = s;
}

// Out of a site at a point beyond the open aperture: the ray escapes unless it heads back
// across the aperture's plane into the cavity, within its height and its wall. There are no
// end caps beyond the aperture. False when it escapes.
bool ReturnThroughAperture(Walk& w) {
    Ray& ray = w.ray;
    const Scene& scene = w.traced.scene;
    const double apertureX = *scene.apertureX;
    if (ray.d.x <= 0) {
        return End(w, kEscaped);
    }
    const double t = (apertureX - ray.p.x) / ray.d.x;
    const Vec3 at{apertureX, ray.p.y + t * ray.d.y, ray.p.z + t * ray.d.z};
    if (std::fabs(at.z) > scene.height / 2 || !w.traced.wall->Contains(at.x, at.y)) {
        return End(w, kEscaped);
    }
    ray.p = at; // the site it left stays behind it
    return true;
}

// The ray meets circle k of site s, coming from outside it when `inward`, and is reflected
// or refracted by the Fresnel split between the media on its two sides (or passes when they
// have one index). False when it ends.
bool CrossInterface(Walk& w, int s, int k, bool inward) {
    Ray& ray = w.ray;
    const Site& site = w.traced.sites[static_cast<std::size_t>(s)];
    const double n1 = inward ? Outside(site, k).index : site.medium[k].index;
    const double n2 = inward ? site.medium[k].index : Outside(site, k).index;
    bool refracted = true;
    if (n1 != n2) {
        ++ray.events;
        double nx = (ray.p.x - site.x) / site.radius[k];
        double ny = (ray.p.y - site.y) / site.radius[k];
        const double len = std::sqrt(nx * nx + ny * ny);
        nx /= len;
        ny /= len;
        if (!inward) { // the normal facing the incoming light
            nx = -nx;
            ny = -ny;
        }
        const double cosI = std::clamp(-(ray.d.x * nx + ray.d.y * ny), 0.0, 1.0);
        const double eta = n1 / n2;
        const InterfaceSplit split = SplitAtInterface(eta, cosI);
        if (split.reflectance >= 1 || w.random.Uniform() < split.reflectance) {
            ray.d = ReflectDirection(ray.d, nx, ny);
            refracted = false;
        } else {
            ray.d = RefractDirection(ray.d, nx, ny, eta, cosI, split.cosRefracted);
        }
    }
    if (!refracted) {
        if (ray.site == kInCavity) {
            ray.left = s;
        }
        return true;
    }
    if (inward) {
        ray.site = s;
        ray.layer = k;
        if (k == 0 && w.observer) {
            w.observer->Entered(ray.p, ray.d);
        }
        return true;
    }
    StepOutOf(w, s, k);
    const std::optional<double>& aperture = w.traced.scene.apertureX;
    if (ray.site == kInCavity && aperture && ray.p.x < *aperture) {
        return ReturnThroughAperture(w);
    }
    return true;
}

// The ray reaches the body of site s from outside. False when it ends.
[[gnu::always_inline]] inline bool MeetBody(Walk& w, int s) {
    Ray& ray = w.ray;
    const Site& site = w.traced.sites[static_cast<std::size_t>(s)];
    const Scene& scene = w.traced.scene;
    ++ray.events;
    if (site.kind == SiteKind::Lamp) {
        const double t = scene.lamps[static_cast<std::size_t>(site.body)].transmission;
        if (t <= 0) {
            return End(w, kLamp, site.medium[0].slot);
        }
        if (!Attenuate(w, kLamp, site.medium[0].slot, t)) {
            return false;
        }
        ray.site = s;
        ray.layer = 0;
        return true;
    }
    w.out.Add(kReached, ray.power);
    if (!ray.arrived) {
        ray.arrived = true;
        w.out.Add(kFirstArrival, ray.power);
    }
    if (static_cast<std::size_t>(site.body) < w.deposits.size()) {
        w.deposits[static_cast<std::size_t>(site.body)].Arrive(ray.p.x, ray.p.y, ray.power);
    }
    if (scene.rods[static_cast<std::size_t>(site.body)].model == RodModel::Black) {
        return End(w, kRod, site.medium[0].slot);
    }
    --ray.events; // the interface counts it
    return CrossInterface(w, s, 0, true);
}

// Reflects the ray at the wall point it has reached: diffusely (cosine-weighted about the
// inward normal) with the wall's diffuse share, else specularly. False when it ends.
bool ReflectAtWall(Walk& w) {
    Ray& ray = w.ray;
    const WallSpec& reflector = w.traced.scene.wall;
    ++ray.events;
    ++ray.wallReflections;
    const Point2 n = w.traced.wall->Normal(ray.p.x, ray.p.y); // outward
    if (reflector.diffuse > 0 &&
        (reflector.diffuse >= 1 || w.random.Uniform() < reflector.diffuse)) {
        const double u = w.random.Uniform();
        const double cosTheta = std::sqrt(1 - u); // in (0, 1]
        const double sinTheta = std::sqrt(u);
        const double psi = 2 * 3.14159265358979323846 * w.random.Uniform();
        const double across = sinTheta * std::cos(psi); // along the wall's tangent
        ray.d = {-cosTheta * n.x - across * n.y, -cosTheta * n.y + across * n.x,
                 sinTheta * std::sin(psi)};
    } else {
        ray.d = ReflectDirection(ray.d, n.x, n.y);
    }
    ray.left = kInCavity;
    const double reflectance =
        w.traced.wallTable < 0 ? reflector.reflectance.grey : WallReflectanceAt(w.traced, ray.nm);
    return Attenuate(w, kWall, -1, reflectance);
}

// One straight leg through the cavity's air to the next surface, and what happens there.
bool StepInCavity(Walk& w) {
    Ray& ray = w.ray;
    const TracedScene& traced = w.traced;

    // Step: the nearest surface ahead
    enum class Hit { Wall, Site, Aperture } hit = Hit::Wall;
    double t = traced.wall->Exit(ray.p.x, ray.p.y, ray.d.x, ray.d.y);
    int hitSite = kInCavity;
    const int sites = static_cast<int>(traced.sites.size());
    for (int s = 0; s < sites; ++s) {
        if (s == ray.left) {
            continue;
        }
        const Site& site = traced.sites[static_cast<std::size_t>(s)];
        const double ts =
            CircleEntry(site.x, site.y, site.Outer(), ray.p.x, ray.p.y, ray.d.x, ray.d.y);
        if (ts < t) {
            t = ts;
            hit = Hit::Site;
            hitSite = s;
        }
    }
    const std::optional<double>& aperture = traced.scene.apertureX;
    if (aperture && ray.d.x < 0) {
        const double tOut = std::max(0.0, (*aperture - ray.p.x) / ray.d.x);
        if (tOut < t) {
            t = tOut;
            hit = Hit::Aperture;
        }
    }

    // Step: the end caps on the way
    if (!Travel(w, t, kAir, kCaps, nullptr, traced.scene.capsReflectance)) {
        return false;
    }

    // Step: what the ray met
    switch (hit) {
    case Hit::Aperture:
        return End(w, kEscaped);
    case Hit::Site: {
        const Site& site = traced.sites[static_cast<std::size_t>(hitSite)];
        return site.circles == 1 ? MeetBody(w, hitSite)
                                 : CrossInterface(w, hitSite, site.circles - 1, true);
    }
    case Hit::Wall:
        break;
    }
    return ReflectAtWall(w);
}

// One straight leg inside a site to its next circle, and what happens there.
bool StepInSite(Walk& w) {
    Ray& ray = w.ray;
    const int s = ray.site;
    const int k = ray.layer;
    const Site& site = w.traced.sites[static_cast<std::size_t>(s)];

    // Step: the circle ahead: the inner one when the ray enters it, else the outer one
    double t = CircleExit(site.x, site.y, site.radius[k], ray.p.x, ray.p.y, ray.d.x, ray.d.y);
    bool inward = false;
    if (k > 0) {
        const double tIn =
            CircleEntry(site.x, site.y, site.radius[k - 1], ray.p.x, ray.p.y, ray.d.x, ray.d.y);
        if (tIn < t) {
            t = tIn;
            inward = true;
        }
    }

    // Step: the way there, absorbing in this layer's medium
    const bool rod = k == 0 && site.kind == SiteKind::Rod;
    const double capsR = rod ? RodEndKeep(w.traced, site, ray.d.z) : w.traced.scene.capsReflectance;
    if (!Travel(w, t, site.medium[k], rod ? kRod : kTubes, MapOf(w, site, k), capsR)) {
        return false;
    }

    // Step: the circle met
    if (inward) {
        return k - 1 == 0 ? MeetBody(w, s) : CrossInterface(w, s, k - 1, true);
    }
    if (k == 0 && site.kind == SiteKind::Lamp) {
        // a lamp lets light through without refracting it
        StepOutOf(w, s, 0);
        const std::optional<double>& aperture = w.traced.scene.apertureX;
        if (ray.site == kInCavity && aperture && ray.p.x < *aperture) {
            return ReturnThroughAperture(w);
        }
        return true;
    }
    return CrossInterface(w, s, k, false);
}

// A uniform direction (c, s) on the unit circle: a point uniform in the unit disk, by
// rejection from the square, with its angle doubled. No trigonometric functions.
void UniformCircle(RandomStream& random, double& c, double& s) {
    for (;;) {
        const double u = 2 * random.Uniform() - 1;
        const double v = 2 * random.Uniform() - 1;
        const double q = u * u + v * v;
        if (q > 0 && q <= 1) {
            c = (u * u - v * v) / q;
            s = 2 * u * v / q;
            return;
        }
    }
}

// The lamp that emits the ray, drawn by the lamps' powers.
int EmittingLamp(const TracedScene& traced, RandomStream& random) {
    const std::vector<double>& upTo = traced.lampShareUpTo;
    if (upTo.size() == 1) {
        return 0;
    }
    const double u = random.Uniform();
    const auto at = std::upper_bound(upTo.begin(), upTo.end(), u);
    return at == upTo.end() ? static_cast<int>(upTo.size()) - 1
                            : static_cast<int>(at - upTo.begin());
}

// A lamp, a point and a direction: from the lamp's surface about its outward normal
// (Lambertian or uniform over the hemisphere), or from its volume in every direction. The
// lamp is `colour`'s when it names one, else drawn here.
void Emit(Walk& w, const RayColour& colour) {
    RandomStream& random = w.random;
    const int lamp = colour.lamp >= 0 ? colour.lamp : EmittingLamp(w.traced, w.random);
    w.ray.nm = colour.nm;
    const LampSpec& source = w.traced.scene.lamps[static_cast<std::size_t>(lamp)];
    const Site& site = w.traced.LampSite(lamp);
    const double half = w.traced.scene.height / 2;
    Ray& ray = w.ray;
    double cosPhi = 0; // the point's angle around the lamp
    double sinPhi = 0;
    UniformCircle(random, cosPhi, sinPhi);
    if (source.emission == Emission::Volume) {
        const double r = site.radius[0] * std::sqrt(random.Uniform());
        const double z = (random.Uniform() - 0.5) * (2 * half);
        const double dz = 2 * random.Uniform() - 1;
        const double across = std::sqrt(1 - dz * dz);
        double c = 0;
        double s = 0;
        UniformCircle(random, c, s);
        ray.p = {site.x + r * cosPhi, site.y + r * sinPhi, z};
        ray.d = {across * c, across * s, dz};
        ray.site = lamp;
        ray.layer = 0;
        return;
    }
    const double z = (random.Uniform() - 0.5) * (2 * half);
    // Lambert: cos(theta) = sqrt(u); hemisphere: cos(theta) = u
    const double u = random.Uniform();
    const bool lambert = source.emission == Emission::Lambert;
    const double cosTheta = lambert ? std::sqrt(u) : u;
    const double sinTheta = lambert ? std::sqrt(1 - u) : std::sqrt(1 - u * u);
    double cosPsi = 0; // the azimuth about the normal, from the tangent (-sin phi, cos phi, 0)
    double sinPsi = 0;
    UniformCircle(random, cosPsi, sinPsi);
    const double across = sinTheta * cosPsi;
    ray.p = {site.x + site.radius[0] * cosPhi, site.y + site.radius[0] * sinPhi, z};
    ray.d = {cosTheta * cosPhi - across * sinPhi, cosTheta * sinPhi + across * cosPhi,
             sinTheta * sinPsi};
    ray.site = lamp;
    StepOutOf(w, lamp, 0);
}

} // namespace

RayColour DrawColour(const TracedScene& traced, std::uint64_t seed, std::uint64_t ray) {
    if (!traced.spectral) {
        return {};
    }
    RandomStream random(seed ^ MixBits(kColourStream), ray);
    RayColour colour;
    colour.lamp = EmittingLamp(traced, random);
    colour.nm = traced.samplers[static_cast<std::size_t>(colour.lamp)].Draw(random.Uniform());
    return colour;
}

void WalkRay(const TracedScene& traced, RandomStream& random, RayOutcome& outcome,
             std::span<RodDeposits> deposits, RodEntryObserver* observer, RayColour colour) {
    outcome.Reset(traced.layout.Size());
    Walk w{traced, random, outcome, deposits, observer, Ray{}};
    Emit(w, colour);
    RodEntryObserver* const follower = observer && observer->Follows() ? observer : nullptr;
    if (follower) {
        follower->At(w.ray.p);
    }
    for (;;) {
        // a ray that runs straight up the cavity never meets a side again
        if (w.ray.events > kMaxEvents || (w.ray.d.x == 0 && w.ray.d.y == 0)) {
            End(w, kLimit);
            return;
        }
        const bool goesOn = w.ray.site == kInCavity ? StepInCavity(w) : StepInSite(w);
        if (follower) {
            follower->At(w.ray.p);
        }
        if (!goesOn) {
            return;
        }
    }
}
