#include "service/KNVTRequest.h"
#include "service/KNVTRESTFulPullRequest.h"
#include "service/KNVTRESTFulPushRequest.h"

#include "foundation/Timing.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

const QString kBase = QStringLiteral("https://sync.quillvane.example/api/v1");

TEST(KNVTRequestBasicAuthentication, EncodesUserColonPasswordAsUTF8Base64)
{
    EXPECT_EQ(KNVTRequest::basicAuthenticationAuthorizationHeaderFieldForUsername("ann", "secret1"),
              "Basic YW5uOnNlY3JldDE=");
    // Credentials outside ASCII are sent as UTF-8, the way the sign-in forms send them.
    EXPECT_EQ(KNVTRequest::basicAuthenticationAuthorizationHeaderFieldForUsername(QStringLiteral("jürgen"),
                                                                                  QStringLiteral("päss€")),
              "Basic asO8cmdlbjpww6Rzc+KCrA==");
    // A long pair stays on one line.
    EXPECT_FALSE(
        KNVTRequest::basicAuthenticationAuthorizationHeaderFieldForUsername(QString(80, u'u'), QString(80, u'p'))
            .contains(u'\n'));
}

TEST(KNVTRequestBuilding, ParametersFormTheQueryInOrderWithEscapedValuesAndRawKeys)
{
    KNVTRequest plain(QUrl(kBase + "/tags.json"), KNVTRequestMethodGET, {}, {}, {});
    EXPECT_EQ(plain.URLIncludingParameters().toString(QUrl::FullyEncoded), kBase + "/tags.json");

    KNVTRequest request(QUrl(kBase + "/task_lists/5.json"), KNVTRequestMethodGET,
                        {{"include", "task_list_collaborators,tasks,comments,task_watchers,users"}, {"q", "a b&c=d/é"}},
                        {}, {});
    EXPECT_EQ(request.URLIncludingParameters().toString(QUrl::FullyEncoded),
              kBase
                  + "/task_lists/5.json?include=task_list_collaborators%2Ctasks%2Ccomments%2Ctask_watchers%2Cusers"
                    "&q=a%20b%26c%3Dd%2F%C3%A9");
}

TEST(KNVTRequestBuilding, SignedURLRequestCarriesMethodHeadersBodyAndScaledTimeout)
{
    knvt::Timing::setScale(1.0);
    const knvt::HeaderFields headers{{"Authorization", "Basic YW5uOnNlY3JldDE="}, {"X-Application-Identifier", "id"}};
    const struct
    {
        KNVTRequestMethod method;
        const char *name;
    } methods[] = {{KNVTRequestMethodGET, "GET"},
                   {KNVTRequestMethodPOST, "POST"},
                   {KNVTRequestMethodPUT, "PUT"},
                   {KNVTRequestMethodDELETE, "DELETE"},
                   {KNVTRequestMethod(9), "GET"}};
    for (const auto &entry : methods) {
        SCOPED_TRACE(entry.name);
        KNVTRequest request(QUrl(kBase + "/tags.json"), entry.method, {{"include", "tagged_items"}}, QByteArray("body"),
                            headers);
        const knvt::URLRequest urlRequest = request.signedURLRequest();
        EXPECT_EQ(urlRequest.method, entry.name);
        EXPECT_EQ(urlRequest.url.toString(QUrl::FullyEncoded), kBase + "/tags.json?include=tagged_items");
        EXPECT_EQ(urlRequest.headerFields, headers);
        EXPECT_EQ(urlRequest.body, QByteArray("body"));
        EXPECT_EQ(urlRequest.timeoutMs, 60000);
    }

    KNVTRequest noBody(QUrl(kBase + "/tags.json"), KNVTRequestMethodDELETE, {}, QByteArray(), {});
    EXPECT_TRUE(noBody.signedURLRequest().body.isNull());

    // Tests lower the time-out through the timer scale or the request's own setting.
    knvt::Timing::setScale(0.01);
    EXPECT_EQ(noBody.signedURLRequest().timeoutMs, 600);
    knvt::Timing::setScale(1.0);
    noBody.setTimeoutInterval(20);
    EXPECT_EQ(noBody.signedURLRequest().timeoutMs, 20000);
}

TEST(KNVTRequestBuilding, DefaultTimeoutAppliesToRequestsMadeAfterwards)
{
    EXPECT_EQ(KNVTRequest::defaultTimeoutInterval(), 60.0);
    KNVTRequest before(QUrl(kBase + "/tags.json"), KNVTRequestMethodGET, {}, {}, {});
    KNVTRequest::setDefaultTimeoutInterval(1.5);
    KNVTRequest after(QUrl(kBase + "/tags.json"), KNVTRequestMethodGET, {}, {}, {});
    KNVTRequest::setDefaultTimeoutInterval(0);
    EXPECT_EQ(before.timeoutInterval(), 60.0);
    EXPECT_EQ(after.timeoutInterval(), 1.5);
    EXPECT_EQ(KNVTRequest::defaultTimeoutInterval(), 60.0);
}

TEST(KNVTRequestErrors, StatusesFrom400To599BecomeRequestErrorsWithTheJSONBody)
{
    const QByteArray body = R"({"title":["is invalid"]})";
    for (int status : {200, 304, 399, 600})
        EXPECT_TRUE(KNVTRequest::requestErrorForStatusCode(status, body, KNVTRequestFormatJSON).isNull()) << status;

    for (int status : {400, 401, 410, 599}) {
        const knvt::Error error = KNVTRequest::requestErrorForStatusCode(status, {}, KNVTRequestFormatJSON);
        EXPECT_EQ(error.domain(), "KNVTRequestErrorDomain");
        EXPECT_EQ(error.code(), status);
        EXPECT_TRUE(error.userInfo().isEmpty());
    }

    const knvt::Error invalid = KNVTRequest::requestErrorForStatusCode(422, body, KNVTRequestFormatJSON);
    EXPECT_EQ(invalid.userInfo(), (QVariantMap{{"title", QVariantList{"is invalid"}}}));
    // Only a JSON object is an error body: an array, HTML or the body of an image leave the details empty.
    EXPECT_TRUE(KNVTRequest::requestErrorForStatusCode(404, "[1]", KNVTRequestFormatJSON).userInfo().isEmpty());
    EXPECT_TRUE(KNVTRequest::requestErrorForStatusCode(404, body, KNVTRequestFormatPNG).userInfo().isEmpty());
    EXPECT_TRUE(KNVTRequest::requestErrorForStatusCode(404, body, KNVTRequestFormatNone).userInfo().isEmpty());
}

// Everything but the credentials, which an archive never holds.
void expectSameRequest(const KNVTRequest &original, const KNVTRequest &copy)
{
    knvt::HeaderFields headersWithoutCredentials = original.HTTPHeaderFields();
    headersWithoutCredentials.remove("Authorization");
    EXPECT_EQ(copy.requestMethod(), original.requestMethod());
    EXPECT_EQ(copy.requestFormat(), original.requestFormat());
    EXPECT_EQ(copy.URL(), original.URL());
    EXPECT_EQ(copy.parameters(), original.parameters());
    EXPECT_EQ(copy.bodyData(), original.bodyData());
    EXPECT_EQ(copy.bodyData().isNull(), original.bodyData().isNull());
    EXPECT_EQ(copy.HTTPHeaderFields(), headersWithoutCredentials);
    EXPECT_EQ(copy.userInfo(), original.userInfo());
}

TEST(KNVTRequestArchiving, RoundTripKeepsEveryFieldAndTheClass)
{
    auto push = std::make_shared<KNVTRESTFulPushRequest>(
        kBase, "tasks", 12, "task", QJsonObject{{"title", "Buy oat milk"}, {"priority", 5}}, KNVTRequestFormatJSON,
        knvt::HeaderFields{{"Authorization", "Basic YW5uOnNlY3JldDE="}, {"X-Application-Version", "17"}});
    push->setUserInfo({{"KNVTTaskStoreManagedObjectURIStringRepresentation", "x-knvt://store/Task/p3"},
                       {"pushedValues", QVariantMap{{"title", "Buy oat milk"}, {"priority", 5}}},
                       {"keys", QStringList{"title", "priority"}}});

    knvt::Error error;
    const std::shared_ptr<KNVTRequest> copy = KNVTRequest::requestWithArchivedData(push->archivedData(), &error);
    ASSERT_TRUE(copy) << qPrintable(error.description());
    EXPECT_TRUE(error.isNull());
    // Neither as UTF-8 nor as the UTF-16 that the stream writes strings in.
    const QByteArray archive = push->archivedData();
    QByteArray utf16;
    for (const QByteArray encoded("YW5uOnNlY3JldDE"); char c : encoded)
        utf16.append('\0').append(c);
    EXPECT_FALSE(archive.contains("YW5uOnNlY3JldDE"));
    EXPECT_FALSE(archive.contains(utf16));
    EXPECT_TRUE(archive.contains(QByteArray("\0K\0N\0V\0T\0T\0a\0s\0k", 16))); // the user info is there
    EXPECT_EQ(copy->HTTPHeaderFields(),
              (knvt::HeaderFields{{"X-Application-Version", "17"}, {"Content-Type", "application/json"}}));
    expectSameRequest(*push, *copy);
    EXPECT_NE(std::dynamic_pointer_cast<KNVTRESTFulPushRequest>(copy), nullptr);

    auto pull = std::make_shared<KNVTRESTFulPullRequest>(
        kBase, "task_lists", 5, KNVTRequestFormatJSON, knvt::QueryParameters{{"include", "tasks,users"}, {"b", "2"}},
        knvt::HeaderFields{{"ETag", "W/\"l-1\""}, {"If-None-Match", "W/\"l-1\""}});
    const auto pullCopy = KNVTRequest::requestWithArchivedData(pull->archivedData());
    ASSERT_TRUE(pullCopy);
    expectSameRequest(*pull, *pullCopy);
    EXPECT_NE(std::dynamic_pointer_cast<KNVTRESTFulPullRequest>(pullCopy), nullptr);

    // A missing body stays missing, an empty one stays empty.
    auto empty = std::make_shared<KNVTRequest>(QUrl(kBase), KNVTRequestMethodPOST, knvt::QueryParameters(),
                                               QByteArray(""), knvt::HeaderFields());
    const auto emptyCopy = KNVTRequest::requestWithArchivedData(empty->archivedData());
    ASSERT_TRUE(emptyCopy);
    expectSameRequest(*empty, *emptyCopy);
    EXPECT_EQ(std::dynamic_pointer_cast<KNVTRESTFulRequest>(emptyCopy), nullptr);
}

TEST(KNVTRequestArchiving, DamagedDataIsRefusedWithAnError)
{
    knvt::Error error;
    EXPECT_FALSE(KNVTRequest::requestWithArchivedData(QByteArray(), &error));
    EXPECT_EQ(error.domain(), "KNVTRequestErrorDomain");

    const QByteArray archive =
        KNVTRESTFulPullRequest(kBase, "tags", QVariant(), KNVTRequestFormatJSON, knvt::HeaderFields()).archivedData();
    error = {};
    EXPECT_FALSE(KNVTRequest::requestWithArchivedData(archive.left(archive.size() / 2), &error));
    EXPECT_FALSE(error.isNull());
    EXPECT_FALSE(KNVTRequest::requestWithArchivedData("not an archive at all"));
}

// --- Base URL ---

class SyncServiceBaseURL : public ::testing::Test
{
protected:
    void TearDown() override { KNVTSetSyncServiceAPIURLString(QString()); }
};

TEST_F(SyncServiceBaseURL, OverrideAcceptsHttpsAndLoopbackHttpOnlyAndARefusedOneLeavesNone)
{
    if (qEnvironmentVariableIsSet("KNVT_SYNC_API_URL"))
        GTEST_SKIP() << "the environment names a base URL";
    EXPECT_EQ(KNVTSyncServiceAPIURLString(), kBase);

    KNVTSetSyncServiceAPIURLString("http://127.0.0.1:8765/api/v1/");
    EXPECT_EQ(KNVTSyncServiceAPIURLString(), "http://127.0.0.1:8765/api/v1");
    KNVTSetSyncServiceAPIURLString("http://localhost:8765/api/v1");
    EXPECT_EQ(KNVTSyncServiceAPIURLString(), "http://localhost:8765/api/v1");
    KNVTSetSyncServiceAPIURLString("http://[::1]:8765/api/v1");
    EXPECT_EQ(KNVTSyncServiceAPIURLString(), "http://[::1]:8765/api/v1");
    KNVTSetSyncServiceAPIURLString("https://sync.example.org/api/v1");
    EXPECT_EQ(KNVTSyncServiceAPIURLString(), "https://sync.example.org/api/v1");

    EXPECT_TRUE(KNVTSyncServiceAPIURLRefusedString().isEmpty());

    // Basic credentials must not cross the network in clear text: the value is refused, and no other address serves
    // in its place, the built-in one included, since the credentials were meant for the service named there.
    for (const char *refused : {"http://sync.example.org/api/v1", "http://127.0.0.2/api/v1",
                                "http://localhost.example.org/api/v1", "ftp://127.0.0.1/api/v1", "/api/v1"}) {
        KNVTSetSyncServiceAPIURLString(refused);
        EXPECT_EQ(KNVTSyncServiceAPIURLString(), QString()) << refused;
        EXPECT_EQ(KNVTSyncServiceAPIURLRefusedString(), QString::fromLatin1(refused));
    }
    // The refused address is named without its user part.
    KNVTSetSyncServiceAPIURLString("http://ann:secret1@sync.example.org/api/v1");
    EXPECT_EQ(KNVTSyncServiceAPIURLRefusedString(), "http://sync.example.org/api/v1");
    KNVTSetSyncServiceAPIURLString(QString());
    EXPECT_EQ(KNVTSyncServiceAPIURLString(), kBase);
    EXPECT_TRUE(KNVTSyncServiceAPIURLRefusedString().isEmpty());

    // A user part would put credentials into every log line that names the address.
    KNVTSetSyncServiceAPIURLString("https://ann:secret1@sync.example.org/api/v1");
    EXPECT_EQ(KNVTSyncServiceAPIURLString(), "https://sync.example.org/api/v1");
}

// Runs in a child process whose environment names a base URL; prints what the process resolved.
TEST(SyncServiceBaseURLChild, PrintResolvedBaseURL)
{
    if (!qEnvironmentVariableIsSet("KNVT_BASE_URL_CHILD"))
        GTEST_SKIP() << "runs only as the child of SyncServiceBaseURL.EnvironmentVariable";
    printf("RESOLVED<%s>\n", qPrintable(KNVTSyncServiceAPIURLString()));
    printf("REFUSED<%s>\n", qPrintable(KNVTSyncServiceAPIURLRefusedString()));
}

// What the child resolved ("RESOLVED") or refused ("REFUSED").
QString resolvedInChild(const QString &value, const QString &line = QStringLiteral("RESOLVED"))
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KNVT_BASE_URL_CHILD", "1");
    environment.insert("KNVT_SYNC_API_URL", value);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=SyncServiceBaseURLChild.PrintResolvedBaseURL"});
    if (!child.waitForFinished(30000))
        return QStringLiteral("<no answer>");
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    const QString marker = line + u'<';
    const qsizetype start = output.indexOf(marker);
    if (start < 0)
        return QStringLiteral("<no output>");
    return output.mid(start + marker.size(), output.indexOf('>', start) - start - marker.size());
}

TEST_F(SyncServiceBaseURL, EnvironmentVariableNamesTheServiceAndPlainHttpElsewhereLeavesNone)
{
    EXPECT_EQ(resolvedInChild("http://127.0.0.1:8765/api/v1/"), "http://127.0.0.1:8765/api/v1");
    EXPECT_EQ(resolvedInChild("https://sync.example.org/api/v1"), "https://sync.example.org/api/v1");
    EXPECT_EQ(resolvedInChild("http://sync.example.org/api/v1"), QString()) << "no fallback to the built-in address";
    EXPECT_EQ(resolvedInChild("http://sync.example.org/api/v1", "REFUSED"), "http://sync.example.org/api/v1");
    EXPECT_EQ(resolvedInChild("https://sync.example.org/api/v1", "REFUSED"), QString());
}

} // namespace
