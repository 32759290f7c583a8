#pragma once

// Round ticks (plot/round_ticks.h) on a Qt Charts value axis.

class QValueAxis;

/// Marks `axis` at the round ticks over its range (at least `fewest` of them), each label
/// with the decimals the step needs; leaves the axis as it is when its range is empty.
void UseRoundTicks(QValueAxis& axis, int fewest = 4);
