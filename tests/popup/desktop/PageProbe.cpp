/*
 * Asks a web view's page questions by script and turns the asynchronous answers into plain return
 * values by waiting for the callback. waitFor repeats evaluate until a condition holds, and
 * screenCentreOf repeats a hit-tested read of an element's middle until it stops moving, so one
 * wait runs nested inside another.
 */
#include "PageProbe.h"

#include "TypingTarget.h"
#include "ui/HTMLStringView.h"

#include <memory>
#include <optional>

QVariant PageProbe::evaluate(const QString& script)
{
    // The answer may come after the wait gave up.
    const auto result = std::make_shared<std::optional<QVariant>>();
    m_view->evaluate(script, [result](const QVariant& value) { *result = value; });
    waitUntil([&] { return result->has_value(); });
    // No answer in time gives an invalid QVariant, which toBool() reads as false and toList() as
    // empty, so callers take it as "not yet".
    return result->value_or(QVariant());
}

bool PageProbe::waitFor(const QString& script, std::chrono::milliseconds limit)
{
    return waitUntil(
        [&] {
            // The typeof test short-circuits: until the page has defined setContent, `script` is
            // not run.
            return evaluate(QStringLiteral("typeof setContent === 'function' && (") + script + QStringLiteral(")"))
                .toBool();
        },
        limit);
}

QPoint PageProbe::screenCentreOf(const QString& selector)
{
    std::optional<QPoint> centre;
    int sameReads = 0;
    waitUntil(
        [&] {
            // Two animation frames later the page has drawn what its script laid out before.
            evaluate(QStringLiteral("window.probeDrawn = false; requestAnimationFrame(function () {"
                                    " requestAnimationFrame(function () { window.probeDrawn = true; }); }); true"));
            if (!waitFor(QStringLiteral("window.probeDrawn === true"), std::chrono::milliseconds(2000))) {
                return false;
            }
            const std::optional<QPoint> now = hittableCentreOf(selector);
            // Equal reads must follow one another: centres A, B, B, B count 0, 0, 1, 2 and end the
            // wait, while a move or a miss starts again at 0.
            sameReads = now && now == centre ? sameReads + 1 : 0;
            centre = now;
            return sameReads >= 2;
        },
        std::chrono::milliseconds(10000));
    return sameReads >= 2 ? *centre : QPoint();
}

std::optional<QPoint> PageProbe::hittableCentreOf(const QString& selector)
{
    // A child in the middle counts as a hit, while an element covering it gives an empty array,
    // like no match at all.
    const QVariantList box =
        evaluate(QStringLiteral("(function () { var e = document.querySelector(\"%1\"); if (!e) return [];"
                                " var r = e.getBoundingClientRect(); var x = r.left + r.width / 2;"
                                " var y = r.top + r.height / 2; var hit = document.elementFromPoint(x, y);"
                                " return hit && e.contains(hit) ? [x, y] : []; })()")
                     .arg(selector))
            .toList();
    if (box.size() != 2) {
        return std::nullopt;
    }
    return m_view->mapToGlobal(QPoint(int(box.at(0).toDouble()), int(box.at(1).toDouble())));
}
