#pragma once

#include <cstdint>

/// What a ray meets first.
enum HitKind : std::int32_t {
    HitNone = -1,  ///< nothing ahead, an exact tie, or cut off at the cut line
    HitWall = 0,   ///< the reflector wall
    HitTarget = 1, ///< the target circle (the laser rod)
    HitSource = 2, ///< the source circle (the lamp)
};
