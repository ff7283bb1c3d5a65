#include "options/UpdateCheck.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QXmlStreamReader>

#include <limits>

QString EnglishValue(const TLanguageInfoList& list)
{
    for (const TLanguageInfo& info : list)
        if (info.Language == QLatin1String("English")) return info.Value;
    return {};
}

// --- The version file ------------------------------------------------------

void TMyVersionInfo::Clear()
{
    Title.clear();
    VersionNumber = 0;
    VersionText.clear();
    ShowNote = false;
    Note.clear();
    NoteURL.clear();
    Download.clear();
    Changes.clear();
}

namespace {

// A whole decimal number that fits 32 bits; an empty value reads as 0.
bool readInteger(QStringView text, int& out)
{
    const QStringView value = text.trimmed();
    if (value.isEmpty()) {
        out = 0;
        return true;
    }
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok, 10);
    if (!ok || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) return false;
    out = int(number);
    return true;
}

// "True" or "False" in any letter case, or a number (non-zero is true); an
// empty value reads as false.
bool readYesNo(QStringView text, bool& out)
{
    const QStringView value = text.trimmed();
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        out = true;
        return true;
    }
    if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || value.isEmpty()) {
        out = false;
        return true;
    }
    int number = 0;
    if (!readInteger(value, number)) return false;
    out = number != 0;
    return true;
}

} // namespace

bool TMyVersionInfo::ParseVersionInfo(const QByteArray& document)
{
    QXmlStreamReader xml(document);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("VersionInfo")) return false;

    bool readable = true;
    // One scalar value, from a root attribute or a child element's text; the
    // later occurrence of a name replaces the earlier one.
    auto scalar = [&](QStringView name, QStringView value) {
        if (name == QLatin1String("Title")) Title = value.toString();
        else if (name == QLatin1String("VersionText")) VersionText = value.toString();
        else if (name == QLatin1String("VersionNumber")) readable = readInteger(value, VersionNumber) && readable;
        else if (name == QLatin1String("ShowNote")) readable = readYesNo(value, ShowNote) && readable;
    };
    auto listNamed = [this](QStringView name) -> TLanguageInfoList* {
        if (name == QLatin1String("Note")) return &Note;
        if (name == QLatin1String("NoteURL")) return &NoteURL;
        if (name == QLatin1String("Download")) return &Download;
        if (name == QLatin1String("Changes")) return &Changes;
        return nullptr;
    };

    for (const QXmlStreamAttribute& attribute : xml.attributes()) scalar(attribute.name(), attribute.value());
    while (xml.readNextStartElement()) {
        const QString name = xml.name().toString();
        if (TLanguageInfoList* list = listNamed(name)) {
            while (xml.readNextStartElement()) {
                const QXmlStreamAttributes a = xml.attributes();
                list->push_back({a.value(QLatin1String("language")).toString(), a.value(QLatin1String("value")).toString()});
                xml.skipCurrentElement();
            }
        } else if (name == QLatin1String("Title") || name == QLatin1String("VersionText") ||
                   name == QLatin1String("VersionNumber") || name == QLatin1String("ShowNote")) {
            scalar(name, xml.readElementText(QXmlStreamReader::IncludeChildElements));
        } else {
            xml.skipCurrentElement();
        }
    }
    // The rest of the document must be well-formed too.
    while (!xml.atEnd()) xml.readNext();
    if (xml.hasError() || !readable) return false;
    return !Title.isEmpty() && VersionNumber != 0 && !VersionText.isEmpty();
}

// --- The request -----------------------------------------------------------

TMyUpdater::TMyUpdater(QObject* parent) : QObject(parent)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        if (m_reply) m_reply->abort();
    });
    Reset();
}

TMyUpdater::~TMyUpdater()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void TMyUpdater::Reset()
{
    CurrentVersion = 0;
    NewerAvailable = false;
    Failed = false;
    Info.Clear();
    ErrorText.clear();
    Url.clear();
    UseProxy = false;
    ProxyPort = 0;
    ProxyServer.clear();
}

void TMyUpdater::RunUpdateCheck()
{
    ErrorText.clear();
    m_body.clear();
    m_tooLarge = m_timedOut = false;
    const QUrl url(Url, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool fetchable = url.isValid() && !url.host().isEmpty() &&
                           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
    // A proxy port must be a TCP port; rather than go round the user's proxy,
    // a port out of range ends the check as failed.
    const bool viaProxy = UseProxy && ProxyPort != 0 && !ProxyServer.isEmpty();
    if (!fetchable || (viaProxy && (ProxyPort < 1 || ProxyPort > 65535))) {
        Failed = true;
        QMetaObject::invokeMethod(this, &TMyUpdater::complete, Qt::QueuedConnection);
        return;
    }
    if (!m_network) m_network = new QNetworkAccessManager(this);
    m_network->setProxy(viaProxy ? QNetworkProxy(QNetworkProxy::HttpProxy, ProxyServer, quint16(ProxyPort))
                                 : QNetworkProxy(QNetworkProxy::NoProxy));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/atom+xml"));
    // Redirects are followed a few times, never from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > Limits.MaxBytes) {
            m_tooLarge = true;
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &TMyUpdater::readBody);
    connect(m_reply, &QNetworkReply::finished, this, &TMyUpdater::requestFinished);
    m_deadline.start(Limits.TimeoutMs);
}

void TMyUpdater::readBody()
{
    if (!m_reply || m_tooLarge || !m_reply->isOpen()) return;
    m_body += m_reply->read(Limits.MaxBytes + 1 - m_body.size());
    if (m_body.size() > Limits.MaxBytes) {
        m_tooLarge = true;
        m_reply->abort();
    }
}

void TMyUpdater::requestFinished()
{
    if (!m_reply) return;
    m_deadline.stop();
    readBody();
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_timedOut || m_tooLarge) {
        // Not the client's own error: the generic message tells the user.
        Failed = true;
    } else if (reply->error() != QNetworkReply::NoError) {
        Failed = true;
        ErrorText = reply->errorString();
    } else if (status != 200 || m_body.isEmpty()) {
        Failed = true;
    } else {
        Failed = !Info.ParseVersionInfo(m_body);
        if (!Failed) NewerAvailable = Info.VersionNumber > CurrentVersion;
    }
    m_body.clear();
    complete();
}

void TMyUpdater::complete()
{
    if (m_completed) return;
    m_completed = true;
    if (OnComplete) OnComplete(this);
}
