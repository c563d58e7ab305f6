/*
 * Reduces a sales snapshot to today's earnings and items sold through a DocumentTally of shares.
 * Each sale's share comes from running counterFigures over that one sale, and the tally adds
 * shares in with += and can take them back out with -=.
 */
#include "counter_figures_reducer.h"

CounterFiguresReducer::CounterFiguresReducer()
    : m_tally([](const firebase::DocumentSnapshot& sale) {
        const CounterFigures figures = counterFigures({sale});
        return Share{figures.earnings, figures.itemsSold};
    })
{
}

CounterFigures CounterFiguresReducer::operator()(const firebase::QuerySnapshot& sales) const
{
    const Share total = m_tally(sales);
    return CounterFigures{total.earnings, total.itemsSold};
}

CounterFiguresReducer::Share& CounterFiguresReducer::Share::operator+=(const Share& other)
{
    earnings += other.earnings;
    itemsSold += other.itemsSold;
    return *this;
}

CounterFiguresReducer::Share& CounterFiguresReducer::Share::operator-=(const Share& other)
{
    earnings -= other.earnings;
    itemsSold -= other.itemsSold;
    return *this;
}
