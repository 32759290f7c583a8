#pragma once

// Ramanujan's second approximation of the ellipse perimeter, its three shape variants, and the
// bisection that turns a perimeter back into the shape s = ((a-b)/(a+b))^2 in [0, 1].

/// Perimeter of the ellipse with semi-axes a and b (Ramanujan's second approximation, pi taken
/// as 3.1415926).
double EllipsePerimeter(double a, double b);
/// Perimeter of the ellipse with semi-major axis a and shape s = ((a-b)/(a+b))^2, s in [0, 1].
double PerimeterFromA(double a, double s);
/// Perimeter of the ellipse with semi-minor axis b and shape s in [0, 1].
double PerimeterFromB(double b, double s);
/// Perimeter of the ellipse with focal half-distance c and shape s in [0, 1]; 1e30 at s = 0.
double PerimeterFromC(double c, double s);
/// The shape s in [0, 1] with PerimeterFromA(a, s) = p, or -1 when p is not bracketed.
double SolveShapeFromA(double a, double p);
/// The shape s in [0, 1] with PerimeterFromB(b, s) = p, or -1 when p is not bracketed.
double SolveShapeFromB(double b, double p);
/// The shape s in [0, 1] with PerimeterFromC(c, s) = p, or -1 when p is not bracketed.
/// Note: p comes first.
double SolveShapeFromC(double p, double c);
/// Semi-minor axis of the ellipse with shape s in (0, 1] and focal half-distance c > 0;
/// 0 when c = 0, +infinity when s = 0 and c > 0.
double SemiMinorFromC(double s, double c);
