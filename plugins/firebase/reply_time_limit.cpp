/*
 * Aborts a network reply that goes silent too long or runs too long in total. The object is
 * parented to the reply, so it dies with it. Any progress or metadata restarts the silence timer,
 * and finishing stops both timers.
 */
#include "firebase/reply_time_limit.h"

#include <QNetworkReply>

namespace firebase {

ReplyTimeLimit* ReplyTimeLimit::attach(QNetworkReply* reply, const TimeLimits& limits)
{
    return new ReplyTimeLimit(reply, limits);
}

ReplyTimeLimit::ReplyTimeLimit(QNetworkReply* reply, const TimeLimits& limits) : QObject(reply), m_reply(reply)
{
    for (QTimer* timer : {&m_silence, &m_total}) {
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, &ReplyTimeLimit::expire);
    }
    // start() with no argument reuses the interval set by the first start, limits.silence.
    const auto progressed = [this] { m_silence.start(); };
    connect(reply, &QNetworkReply::uploadProgress, this, progressed);
    connect(reply, &QNetworkReply::downloadProgress, this, progressed);
    connect(reply, &QNetworkReply::metaDataChanged, this, progressed);
    connect(reply, &QNetworkReply::finished, this, [this] {
        m_silence.stop();
        m_total.stop();
    });
    m_silence.start(limits.silence);
    m_total.start(limits.total);
}

void ReplyTimeLimit::expire()
{
    // A timer that fires after the reply finished changes nothing. m_expired marks an abort caused
    // here.
    if (m_reply->isFinished())
        return;
    m_expired = true;
    m_reply->abort();
}

} // namespace firebase
