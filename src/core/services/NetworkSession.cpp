#include "NetworkSession.h"

#include "core/AppSettings.h"
#include "core/RootOwned.h"

#include <QNetworkProxyFactory>

namespace {

// With no proxy at all, Qt reads plain HTTP through an unbuffered socket, and there a connection
// that closes right behind a chunk ends a chunked answer as if it were complete: a cut-off stream
// would pass for a whole answer. "The default proxy" leaves the choice to the socket, which asks
// the application-wide settings; they too connect loopback hosts, and the hosts the system sends
// direct, directly. But it takes Qt's buffered socket, which reports that close as an error.
QNetworkProxy directConnection()
{
    return QNetworkProxy(QNetworkProxy::DefaultProxy);
}

class LoopbackWithoutProxy : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        if (AppSettings::isLoopbackHost(query.peerHostName())) {
            return {directConnection()};
        }
        QList<QNetworkProxy> proxies = systemProxyForQuery(query);
        for (QNetworkProxy& proxy : proxies) {
            if (proxy.type() == QNetworkProxy::NoProxy) {
                proxy = directConnection();
            }
        }
        return proxies;
    }
};

} // namespace

std::unique_ptr<QNetworkAccessManager> NetworkSession::make()
{
    auto manager = std::make_unique<QNetworkAccessManager>();
    manager->setProxyFactory(new LoopbackWithoutProxy);
    return manager;
}

QNetworkAccessManager& NetworkSession::shared()
{
    return RootOwned<QNetworkAccessManager>::shared();
}
