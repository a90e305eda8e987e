/*
 * Checks which sentence the user gets to read for a caught error. Each row wraps an error in an
 * exception_ptr, and texts() passes it to errorText() with the English texts. A short message from
 * the service is expected as it stands; otherwise the status code or the kind of error picks a
 * localized text, with errGeneric() for the rest.
 */
#include "core/network/api_exception.h"
#include "core/network/error_text.h"
#include "l10n/app_localizations.h"

#include <QtTest>

using namespace velmora;

// The table column stores its values through Qt's meta-type system, which has to know the type.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {
std::exception_ptr fromBody(int status, const Json &body)
{
    return std::make_exception_ptr(ApiException::fromBody(status, body));
}
} // namespace

class TestErrorText : public QObject {
    Q_OBJECT

    std::unique_ptr<AppLocalizations> m_en = lookupAppLocalizations(u"en");

private slots:
    void texts_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("text");
        // Both markup and far longer than a sentence, so it must not reach the user; the short
        // plain text with the same status does.
        const QString longPage = "<html><head><title>502 Bad Gateway</title></head><body>" + QString(200, 'x') + "</body></html>";
        QTest::newRow("502 with an HTML page") << fromBody(502, Json(longPage.toStdString())) << m_en->errServer();
        QTest::newRow("502 with a short text") << fromBody(502, Json("Upstream is down")) << "Upstream is down";
        QTest::newRow("404 empty") << fromBody(404, Json()) << m_en->errNotFound();
        // 418 and 413 have no text of their own, unlike 404.
        QTest::newRow("418 empty") << fromBody(418, Json()) << m_en->errGeneric();
        QTest::newRow("413 without message") << fromBody(413, Json()) << m_en->errGeneric();
        QTest::newRow("401") << fromBody(401, Json()) << m_en->errUnauthorized();
        QTest::newRow("403") << fromBody(403, Json()) << m_en->errForbidden();
        QTest::newRow("429") << fromBody(429, Json()) << m_en->errTooManyRequests();
        QTest::newRow("service message wins") << fromBody(400, Json{{"detail", "Title is required."}}) << "Title is required.";
        QTest::newRow("network") << std::make_exception_ptr(ApiException::network()) << m_en->errNetwork();
        QTest::newRow("file") << std::make_exception_ptr(ApiException::file()) << m_en->errGeneric();
        // The exception's own words, "type error", must not be shown.
        QTest::newRow("not an api error") << std::make_exception_ptr(std::runtime_error("type error")) << m_en->errGeneric();
        // An int can be thrown too, so handling only std::exception would let this one escape.
        QTest::newRow("not even an exception") << std::make_exception_ptr(42) << m_en->errGeneric();
    }
    void texts()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, text);
        QCOMPARE(errorText(*m_en, error), text);
        // Without this, a localized text that is empty would still pass the comparison above.
        QVERIFY(!errorText(*m_en, error).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestErrorText)
#include "test_error_text.moc"
