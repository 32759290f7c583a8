#pragma once

/// The data of one calculation: the cavity's parameters as the setup took them, the one
/// derived value c, the six tallies a sweep adds into, and the Cutoff switch copied at setup.
///
/// Frame: x along the major axis, y along the minor axis, origin at the centre; foci at
/// (-c, 0) and (c, 0); the source centred at (c + d1, 0), the target at (d2 - c, 0); heights z
/// along the cavity with the end caps at -h/2 and +h/2. Lengths are in the user's unit.
struct CavityState {
    double SemiMajor = 0;           ///< a
    double SemiMinor = 0;           ///< b
    double FocalHalf = 0;           ///< c = sqrt(a*a - b*b)
    double SourceRadius = 0;        ///< r1, the lamp
    double TargetRadius = 0;        ///< r2, the laser rod
    double SourceShift = 0;         ///< d1, along +x from the right focus
    double TargetShift = 0;         ///< d2, along +x from the left focus
    double CavityHeight = 0;        ///< h
    double WallRefl = 0;            ///< reflectivity of the wall, in (0, 1]
    double EndRefl = 0;             ///< reflectivity of the end caps, in (0, 1]
    double LostToSource = 0;        ///< weight that fell back onto the source
    double AbsorbedByTarget = 0;    ///< weight that reached the target
    double TotalEmitted = 0;        ///< total weight of a sweep
    double LostToLimits = 0;        ///< weight lost to the limits of the calculation
    double AbsorbedByReflector = 0; ///< weight absorbed by the wall and the end caps
    double ChordSum = 0;            ///< sum of weight x absorption chord over absorbed rays
    bool CutoffOn = false;          ///< copy of the Cutoff box taken at setup
};

/// Sets the six tallies to 0; the parameters are left as they are.
inline void ZeroTallies(CavityState& s) {
    s.LostToSource = 0;
    s.AbsorbedByTarget = 0;
    s.TotalEmitted = 0;
    s.LostToLimits = 0;
    s.AbsorbedByReflector = 0;
    s.ChordSum = 0;
}
