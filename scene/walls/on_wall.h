#pragma once

// How far outside a wall a point may lie and still count as on it: the rounding of a computed
// wall point, as a share of the wall's own size, so never a length of the scene.

namespace walls {

/// A point outside the wall by less than this share of the wall's size counts as on it.
inline constexpr double kOnWallShare = 0x1p-40;

} // namespace walls
