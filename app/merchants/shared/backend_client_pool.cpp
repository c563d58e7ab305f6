/*
 * Spreads backend actions over several channels, each pairing its own network manager with a
 * client. Each action goes to the channel with the fewest requests still running. That count drops
 * when the reply comes back, whether or not the caller is still there to take it.
 */
#include "backend_client_pool.h"

#include <QPointer>

#include <algorithm>

BackendClientPool::BackendClientPool(int parallelRequests, const QUrl& backendAddress, IdTokenSource* tokens,
                                     firebase::TimeLimits limits)
{
    // At least one channel, even when parallelRequests is zero or negative.
    for (int i = 0; i < std::max(1, parallelRequests); ++i) {
        Channel channel;
        channel.network = std::make_unique<QNetworkAccessManager>();
        channel.client = std::make_unique<BackendClient>(channel.network.get(), backendAddress, tokens, limits);
        m_channels.push_back(std::move(channel));
    }
}

BackendClientPool::~BackendClientPool() = default;

void BackendClientPool::send(std::string_view type, const ActionValues& values, QObject* context,
                             BackendClient::Done done)
{
    // Fewest running requests wins; on a tie the earliest channel does, so an idle pool always
    // uses the first one.
    const auto channel = std::min_element(m_channels.begin(), m_channels.end(),
                                          [](const Channel& a, const Channel& b) { return a.running < b.running; });
    ++channel->running;
    // Points into m_channels, which grows only in the constructor, so the pointer stays valid
    // while the pool lives.
    int* running = &channel->running;
    // The count follows every request to its end, also when the caller's context goes first.
    const QPointer<QObject> guard(context);
    // The channel's own manager is the context, so the reply always comes back here and the count
    // is always decremented.
    channel->client->send(
        type, values, channel->network.get(),
        [running, guard, hasContext = context != nullptr, done = std::move(done)](const BackendReply& reply) {
            --*running;
            // Without a caller context, done always runs; with one, only while that object still
            // exists.
            if (!hasContext || guard)
                done(reply);
        });
}
