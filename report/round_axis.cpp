#include "report/round_axis.h"

#include "plot/round_ticks.h"

#include <QValueAxis>

void UseRoundTicks(QValueAxis& axis, int fewest) {
    const AxisTicks ticks = RoundTicks(axis.min(), axis.max(), fewest);
    if (ticks.values.empty()) {
        return;
    }
    axis.setTickType(QValueAxis::TicksDynamic);
    axis.setTickAnchor(ticks.values.front());
    axis.setTickInterval(ticks.step);
    axis.setLabelFormat(QStringLiteral("%.") + QString::number(ticks.decimals) +
                        QStringLiteral("f"));
}
