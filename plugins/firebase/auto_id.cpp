/*
 * Makes document ids of 20 characters, each drawn uniformly from 62 letters and digits by the
 * system random generator.
 */
#include "firebase/auto_id.h"

#include <QRandomGenerator>

namespace firebase {

QString newAutoId()
{
    static const QLatin1String alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString id;
    for (int i = 0; i < 20; ++i)
        id += QChar(alphabet.at(QRandomGenerator::system()->bounded(int(alphabet.size()))));
    return id;
}

} // namespace firebase
