#include "PageProbe.h"

#include "TypingTarget.h"

#include <QWebEngineScript>
#include <optional>

QVariant PageProbe::evaluate(const QString& script)
{
    std::optional<QVariant> result;
    m_view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                  [&](const QVariant& value) { result = value; });
    waitUntil([&] { return result.has_value(); });
    return result.value_or(QVariant());
}

bool PageProbe::waitFor(const QString& script, std::chrono::milliseconds limit)
{
    return waitUntil([&] { return evaluate(QStringLiteral("typeof setContent === 'function' && (") + script +
                                           QStringLiteral(")")).toBool(); },
                     limit);
}

QPoint PageProbe::screenCentreOf(const QString& selector)
{
    const QVariantList box =
        evaluate(QStringLiteral("(function () { var r = document.querySelector(\"%1\").getBoundingClientRect();"
                                " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                     .arg(selector))
            .toList();
    if (box.size() != 2) {
        return {};
    }
    return m_view->mapToGlobal(QPoint(int(box.at(0).toDouble()), int(box.at(1).toDouble())));
}
