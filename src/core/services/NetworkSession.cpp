#include "NetworkSession.h"

#include "core/AppSettings.h"

#include <QCoreApplication>
#include <QNetworkProxyFactory>

namespace {

class LoopbackWithoutProxy : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        if (AppSettings::isLoopbackHost(query.peerHostName())) {
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        }
        return systemProxyForQuery(query);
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
    static QNetworkAccessManager* const instance = [] {
        QNetworkAccessManager* manager = make().release();
        // Whichever thread asks first, replies are handled on the main thread.
        if (QCoreApplication::instance() != nullptr) {
            manager->moveToThread(QCoreApplication::instance()->thread());
        }
        return manager;
    }();
    return *instance;
}
