#pragma once

#include "purchase_record.h"

#include <firebase/document_tally.h>

// Today's counter figures, kept on the stream's thread from each snapshot's changes: at a busy
// counter one new sale costs one sale, not the day's.
class CounterFiguresReducer {
public:
    CounterFiguresReducer();
    CounterFigures operator()(const firebase::QuerySnapshot& sales) const;

private:
    struct Share {
        double earnings = 0;
        qint64 itemsSold = 0;
        Share& operator+=(const Share& other);
        Share& operator-=(const Share& other);
    };
    firebase::DocumentTally<Share> m_tally;
};
