/*
 * Reaches a QML ListView's methods and properties by name through the meta-object system, so no
 * ListView C++ type is needed. m_list must be non-null, as isValid reports.
 */
#include "list_view_probe.h"

void ListViewProbe::scrollTo(int row)
{
    constexpr int beginning = 0; // ListView.Beginning
    QMetaObject::invokeMethod(m_list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, beginning));
}

int ListViewProbe::firstVisibleRow() const
{
    int row = -1;
    // Samples the horizontal centre one unit below the viewport's top edge. row stays -1 if the
    // call fails.
    QMetaObject::invokeMethod(m_list, "indexAt", Q_RETURN_ARG(int, row), Q_ARG(qreal, m_list->width() / 2),
                              Q_ARG(qreal, contentY() + 1.0));
    return row;
}

QQuickItem* ListViewProbe::rowItem(int row) const
{
    QQuickItem* item = nullptr;
    QMetaObject::invokeMethod(m_list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, row));
    return item;
}

qreal ListViewProbe::contentY() const
{
    return m_list->property("contentY").toReal();
}
