import QtQuick
import QtQuick.Controls
import QtCharts
import Brevlo

// The sales trend: one line with a dot at each point and the area under it filled.
ChartView {
    id: chart
    objectName: "salesTrendChart"

    required property StoreAnalyticsScreenState analytics
    property color lineColor: AppTheme.accent

    antialiasing: true
    legend.visible: false
    backgroundColor: "transparent"
    margins { left: AppTheme.spacingSmall; right: AppTheme.spacingMedium; top: AppTheme.spacingMedium; bottom: AppTheme.spacingSmall }
    animationOptions: ChartView.SeriesAnimations
    animationDuration: 150

    function showPoints() {
        trendLine.clear()
        dots.clear()
        for (const point of analytics.chartPoints) {
            trendLine.append(point.x, point.y)
            dots.append(point.x, point.y)
        }
        // Labels name the categories: the old ones go before the new ones come.
        const oldLabels = Array.from(valueAxis.categoriesLabels)
        for (const label of oldLabels)
            valueAxis.remove(label)
        for (const tick of analytics.chartTicks)
            valueAxis.append(tick.label, tick.value)
    }

    Connections {
        target: chart.analytics
        function onChartChanged() { chart.showPoints() }
    }
    Component.onCompleted: showPoints()

    ValueAxis {
        id: dayAxis
        // Half a step of room at both ends, so that the first and last dots show whole.
        min: chart.analytics.chartFirstX - 0.5
        max: chart.analytics.chartLastX + 0.5
        // Qt 6.4's Charts type description lists ValueAxis twice; the linter misses its enums.
        tickType: ValueAxis.TicksDynamic // qmllint disable unqualified
        tickAnchor: chart.analytics.chartFirstX
        tickInterval: chart.analytics.period === "day" ? 2 : 3
        labelFormat: "%d"
        minorGridVisible: false
        labelsColor: AppTheme.grey
        gridLineColor: AppTheme.divider
    }

    CategoryAxis {
        id: valueAxis
        min: 0
        max: chart.analytics.chartTop
        startValue: 0
        labelsPosition: CategoryAxis.AxisLabelsPositionOnValue
        labelsColor: AppTheme.grey
        gridLineColor: AppTheme.divider
    }

    AreaSeries {
        axisX: dayAxis
        axisY: valueAxis
        color: AppTheme.faded(chart.lineColor, 0.15)
        borderColor: chart.lineColor
        borderWidth: 3
        upperSeries: LineSeries { id: trendLine }
    }

    ScatterSeries {
        id: dots
        axisX: dayAxis
        axisY: valueAxis
        markerSize: 10
        color: chart.lineColor
        borderColor: AppTheme.accentText
        onHovered: (point, state) => {
            tooltip.text = chart.analytics.tooltipText(point.y)
            const at = chart.mapToPosition(point, dots)
            tooltip.x = at.x - tooltip.width / 2
            tooltip.y = at.y - tooltip.height - 10
            tooltip.visible = state
        }
    }

    ToolTip { id: tooltip; objectName: "chartTooltip" }
}
