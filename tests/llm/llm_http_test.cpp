/*
 * Checks the LLMHttp helpers: how a base URL is trimmed and joined with an endpoint path, which
 * URLs are refused, how a URL is stripped for logs, and what a built request carries. Warnings are
 * caught by a Qt message handler that fills the file-level list. The handler is removed before any
 * assertion can end the test early.
 */
#include "llm/llm_http.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

namespace {

Q_LOGGING_CATEGORY(lcTest, "com.zuv-notch-ui.Test")

QStringList warnings;

// A plain function pointer cannot carry state, so the list is file-level. Only warnings are kept,
// so debug or info output from the same calls does not change the count.
void recordWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg)
        warnings.append(message);
}

TEST(LLMHttpTest, BaseURLsAndEndpoints) {
    EXPECT_EQ(LLMHttp::normalizedBaseURL(QStringLiteral("https://h/")), QStringLiteral("https://h"));
    EXPECT_EQ(LLMHttp::normalizedBaseURL(QStringLiteral("https://h//")), QStringLiteral("https://h/"));
    EXPECT_EQ(LLMHttp::endpointURL(QStringLiteral("https://h/base"), QStringLiteral("/v1/models"))->path(),
              QStringLiteral("/base/v1/models"));
    // Each of these lacks a usable http(s) host: an empty string, an unparsable one, another
    // scheme, or a scheme with no host.
    for (const char* bad : {"", "not a url", "file:///etc", "ftp://h", "https://"})
        EXPECT_EQ(LLMHttp::endpointURL(QString::fromLatin1(bad), QStringLiteral("/v1/models")), std::nullopt) << bad;
    EXPECT_EQ(LLMHttp::loggableURL(QUrl(QStringLiteral("https://user:secret@h/p?key=sk#f"))),
              QStringLiteral("https://h/p"));
}

TEST(LLMHttpTest, KeyedRequestsStayOnTheirOriginAndWarnAboutPlainHttp) {
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
    warnings.clear();
    const QNetworkRequest remote = LLMHttp::request(QUrl(QStringLiteral("http://user:pw@example.com/v1?x=1")),
                                                    {{"x-api-key", "sk-secret"}}, lcTest());
    LLMHttp::request(QUrl(QStringLiteral("http://127.0.0.1:11434/v1")), {}, lcTest());
    LLMHttp::request(QUrl(QStringLiteral("http://localhost/v1")), {}, lcTest());
    LLMHttp::request(QUrl(QStringLiteral("https://example.com/v1")), {}, lcTest());
    qInstallMessageHandler(previous);

    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("http://example.com/v1")));
    EXPECT_FALSE(warnings[0].contains(QStringLiteral("pw")));
    EXPECT_FALSE(warnings[0].contains(QStringLiteral("sk-secret")));
    EXPECT_EQ(remote.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
              int(QNetworkRequest::SameOriginRedirectPolicy));
    EXPECT_EQ(remote.rawHeader("x-api-key"), "sk-secret");
    EXPECT_EQ(remote.transferTimeout(), 60000);
}

}  // namespace
