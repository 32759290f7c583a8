#include "analysis/ray_walk.h"

#include "analysis/fresnel.h"

#include <algorithm>
#include <cmath>

namespace {

// The state of the ray being walked.
struct Ray {
    Vec3 p;                       // position
    Vec3 d;                       // unit direction
    double power = 1;             // power left
    bool packet = false;          // below kPacketPower: absorption decided by chance
    bool inRod = false;           // travelling inside the rod
    long long events = 0;         // events so far
    double rodPath = 0;           // path travelled inside the rod so far
    Surface left = Surface::Lamp; // the surface it last left
};

// Everything one walk writes to.
struct Walk {
    const WalkScene& scene;
    RandomStream& random;
    RayOutcome& out;
    RodDeposits& deposits;
    RodEntryObserver* observer;
    Ray ray;
};

// The absorber `fate` takes the share 1 - keep of the ray's power. False when the ray ends
// there (a packet absorbed whole).
bool Attenuate(Walk& w, int fate, double keep) {
    Ray& ray = w.ray;
    if (keep >= 1) {
        return true;
    }
    if (!ray.packet) {
        const double lost = ray.power * (1 - keep);
        w.out.part[fate] += lost;
        ray.power -= lost;
        ray.packet = ray.power < kPacketPower;
        return true;
    }
    if (w.random.Uniform() < keep) {
        return true;
    }
    w.out.part[fate] += ray.power;
    return false;
}

// The ray's whole power ends in `fate`.
bool End(Walk& w, int fate) {
    w.out.part[fate] += w.ray.power;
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

// Absorbs along the straight piece of length len inside the rod that starts at the in-plane
// point (x, y): the share 1 - exp(-alpha len) of the power, put on the map at a depth drawn
// from its distribution along the piece. False when the ray ends there.
bool AbsorbAlong(Walk& w, double x, double y, double len) {
    Ray& ray = w.ray;
    const double alpha = w.scene.absorption;
    if (alpha == 0 || len <= 0) {
        ray.rodPath += len;
        return true;
    }
    const double opticalDepth = alpha * len;
    const double taken = -std::expm1(-opticalDepth); // share absorbed along the piece
    if (ray.packet && w.random.Uniform() >= taken) {
        ray.rodPath += len; // the packet passes
        return true;
    }
    const double depth = -std::log1p(-w.random.Uniform() * taken) / alpha;
    const double px = x + depth * ray.d.x;
    const double py = y + depth * ray.d.y;
    if (ray.packet) {
        w.deposits.Absorb(px, py, ray.power);
        w.out.part[kRod] += ray.power;
        w.out.part[kAbsorbedPath] += ray.power * (ray.rodPath + depth);
        return false;
    }
    const double absorbed = ray.power * taken;
    w.deposits.Absorb(px, py, absorbed);
    w.out.part[kRod] += absorbed;
    w.out.part[kAbsorbedPath] += absorbed * (ray.rodPath + MeanDepthShare(opticalDepth) * len);
    ray.power -= absorbed;
    ray.packet = ray.power < kPacketPower;
    ray.rodPath += len;
    return true;
}

// The rod's outward unit normal at its surface point (x, y).
void RodNormal(const CavityGeometry& g, double x, double y, double& nx, double& ny) {
    nx = x - g.rodX;
    ny = y;
    const double len = std::sqrt(nx * nx + ny * ny);
    nx /= len;
    ny /= len;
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

// The ray has reached the rod's surface from the cavity. False when it ends.
bool MeetRodFromOutside(Walk& w) {
    Ray& ray = w.ray;
    const CavityGeometry& g = w.scene.geometry;
    ++ray.events;
    w.out.part[kReached] += ray.power;
    w.deposits.Arrive(ray.p.x, ray.p.y, ray.power);
    if (!w.scene.dielectric) {
        return End(w, kRod);
    }

    double nx = 0;
    double ny = 0;
    RodNormal(g, ray.p.x, ray.p.y, nx, ny);
    const double cosI = std::clamp(-(ray.d.x * nx + ray.d.y * ny), 0.0, 1.0);
    const double eta = 1 / w.scene.index;
    const InterfaceSplit split = SplitAtInterface(eta, cosI);
    ray.left = Surface::Rod;
    if (w.random.Uniform() < split.reflectance) {
        ray.d = ReflectDirection(ray.d, nx, ny);
        return true;
    }
    ray.d = RefractDirection(ray.d, nx, ny, eta, cosI, split.cosRefracted);
    ray.inRod = true;
    if (w.observer) {
        w.observer->Entered(ray.p, ray.d);
    }
    return true;
}

// One straight leg through the cavity to the next surface, and what happens there.
bool StepInCavity(Walk& w) {
    Ray& ray = w.ray;
    const CavityGeometry& g = w.scene.geometry;

    // Step: the nearest surface ahead
    double t = WallExit(g, ray.p.x, ray.p.y, ray.d.x, ray.d.y);
    Surface hit = Surface::Wall;
    if (ray.left != Surface::Lamp) {
        const double tLamp = CircleEntry(g.lampX, g.lampRadius, ray.p.x, ray.p.y, ray.d.x, ray.d.y);
        if (tLamp < t) {
            t = tLamp;
            hit = Surface::Lamp;
        }
    }
    if (ray.left != Surface::Rod) {
        const double tRod = CircleEntry(g.rodX, g.rodRadius, ray.p.x, ray.p.y, ray.d.x, ray.d.y);
        if (tRod < t) {
            t = tRod;
            hit = Surface::Rod;
        }
    }
    if (g.aperture && ray.d.x < 0) {
        const double tOut = std::max(0.0, (g.apertureX - ray.p.x) / ray.d.x);
        if (tOut < t) {
            t = tOut;
            hit = Surface::Aperture;
        }
    }

    // Step: the end caps on the way
    const CapPassage caps = PassCaps(g.halfHeight, ray.p.z, ray.d.z, t);
    if (caps.crossings > 0 && !Attenuate(w, kCaps, CapsKeep(g.endRefl, caps.crossings))) {
        return false;
    }
    ray.p = {ray.p.x + t * ray.d.x, ray.p.y + t * ray.d.y, caps.z};
    ray.d.z = caps.dz;

    // Step: what the ray met
    switch (hit) {
    case Surface::Lamp:
        return End(w, kLamp);
    case Surface::Aperture:
        return End(w, kEscaped);
    case Surface::Rod:
        return MeetRodFromOutside(w);
    default: {
        ++ray.events;
        double nx = 0;
        double ny = 0;
        WallNormal(g, ray.p.x, ray.p.y, nx, ny);
        ray.d = ReflectDirection(ray.d, nx, ny);
        ray.left = Surface::Wall;
        return Attenuate(w, kWall, g.wallRefl);
    }
    }
}

// Out of the rod at a point beyond the open aperture: the ray escapes unless it heads back
// across the aperture's plane into the cavity, within its height and its wall. There are no
// end caps beyond the aperture. False when it escapes.
bool ReturnThroughAperture(Walk& w) {
    Ray& ray = w.ray;
    const CavityGeometry& g = w.scene.geometry;
    if (ray.d.x <= 0) {
        return End(w, kEscaped);
    }
    const double t = (g.apertureX - ray.p.x) / ray.d.x;
    const Vec3 at{g.apertureX, ray.p.y + t * ray.d.y, ray.p.z + t * ray.d.z};
    if (std::fabs(at.z) > g.halfHeight || !InsideWall(g, at.x, at.y)) {
        return End(w, kEscaped);
    }
    ray.p = at;
    ray.left = Surface::Aperture;
    return true;
}

// One straight leg inside the rod to its surface, and what happens there.
bool StepInRod(Walk& w) {
    Ray& ray = w.ray;
    const CavityGeometry& g = w.scene.geometry;

    // Step: the path to the surface, folded at the end caps
    const double t = CircleExit(g.rodX, g.rodRadius, ray.p.x, ray.p.y, ray.d.x, ray.d.y);
    const CapPassage caps = PassCaps(g.halfHeight, ray.p.z, ray.d.z, t);

    // Step: absorption piece by piece between the end-cap reflections (one piece when the caps
    // take nothing, since then the order does not matter)
    const long long pieces = g.endRefl < 1 ? caps.crossings + 1 : 1;
    ray.events += pieces - 1;
    if (ray.events > kMaxEvents) {
        return End(w, kLimit);
    }
    double start = 0;
    for (long long j = 0; j < pieces; ++j) {
        const bool last = j + 1 == pieces;
        double end = last ? t : caps.firstAt + static_cast<double>(j) * caps.spacing;
        end = std::clamp(end, start, t);
        if (!AbsorbAlong(w, ray.p.x + start * ray.d.x, ray.p.y + start * ray.d.y, end - start)) {
            return false;
        }
        if (!last && !Attenuate(w, kCaps, g.endRefl)) {
            return false;
        }
        start = end;
    }
    ray.p = {ray.p.x + t * ray.d.x, ray.p.y + t * ray.d.y, caps.z};
    ray.d.z = caps.dz;

    // Step: the surface from inside: internal reflection or out into the cavity
    ++ray.events;
    double nx = 0;
    double ny = 0;
    RodNormal(g, ray.p.x, ray.p.y, nx, ny);
    const double cosI = std::clamp(ray.d.x * nx + ray.d.y * ny, 0.0, 1.0);
    const double eta = w.scene.index;
    const InterfaceSplit split = SplitAtInterface(eta, cosI);
    if (split.reflectance >= 1 || w.random.Uniform() < split.reflectance) {
        ray.d = ReflectDirection(ray.d, nx, ny);
        return true;
    }
    ray.d = RefractDirection(ray.d, -nx, -ny, eta, cosI, split.cosRefracted);
    ray.inRod = false;
    ray.left = Surface::Rod;
    if (g.aperture && ray.p.x < g.apertureX) {
        return ReturnThroughAperture(w);
    }
    return true;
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

// A point on the lamp's surface, uniform over its area, and a direction about its outward
// normal, Lambertian or uniform over the hemisphere.
void Emit(Walk& w) {
    const CavityGeometry& g = w.scene.geometry;
    RandomStream& random = w.random;
    double cosPhi = 0; // the point's angle around the lamp
    double sinPhi = 0;
    UniformCircle(random, cosPhi, sinPhi);
    const double z = (random.Uniform() - 0.5) * (2 * g.halfHeight);
    // Lambert: cos(theta) = sqrt(u); hemisphere: cos(theta) = u
    const double u = random.Uniform();
    const double cosTheta = w.scene.lambert ? std::sqrt(u) : u;
    const double sinTheta = w.scene.lambert ? std::sqrt(1 - u) : std::sqrt(1 - u * u);
    double cosPsi = 0; // the azimuth about the normal, from the tangent (-sin phi, cos phi, 0)
    double sinPsi = 0;
    UniformCircle(random, cosPsi, sinPsi);
    const double across = sinTheta * cosPsi;
    Ray& ray = w.ray;
    ray.p = {g.lampX + g.lampRadius * cosPhi, g.lampRadius * sinPhi, z};
    ray.d = {cosTheta * cosPhi - across * sinPhi, cosTheta * sinPhi + across * cosPhi,
             sinTheta * sinPsi};
    ray.left = Surface::Lamp;
}

} // namespace

void WalkRay(const WalkScene& scene, RandomStream& random, RayOutcome& outcome,
             RodDeposits& deposits, RodEntryObserver* observer) {
    outcome = RayOutcome{};
    Walk w{scene, random, outcome, deposits, observer, Ray{}};
    Emit(w);
    for (;;) {
        // a ray that runs straight up the cavity never meets a side again
        if (w.ray.events > kMaxEvents || (w.ray.d.x == 0 && w.ray.d.y == 0)) {
            End(w, kLimit);
            return;
        }
        const bool goesOn = w.ray.inRod ? StepInRod(w) : StepInCavity(w);
        if (!goesOn) {
            return;
        }
    }
}
