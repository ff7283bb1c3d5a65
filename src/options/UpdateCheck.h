#pragma once
// The update check: one GET of the maker's version file, read into a version
// record and compared with the program's own version number.
//
// The request runs on the event loop (never a nested one): RunUpdateCheck
// returns at once and OnComplete runs exactly once, later, whatever happened
// (no answer in time, an answer too large, a broken file). So a check never
// stays behind half-done, and a new one can start after it.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

// One entry of a per-language list of the version file.
struct TLanguageInfo
{
    QString Language;
    QString Value;
};
using TLanguageInfoList = std::vector<TLanguageInfo>;

// The value of the first entry whose language is exactly "English"; empty
// when there is none. The interface language plays no part.
QString EnglishValue(const TLanguageInfoList& list);

class TMyVersionInfo
{
public:
    QString Title;
    int VersionNumber = 0;
    QString VersionText;
    bool ShowNote = false;
    TLanguageInfoList Note;
    TLanguageInfoList NoteURL;
    TLanguageInfoList Download;
    TLanguageInfoList Changes;

    void Clear();
    // Reads a version file into the cleared record. False when the document is
    // not well-formed XML, its root is not "VersionInfo", a version number or
    // note switch cannot be read as one, or the title, the version number or
    // the version text is missing.
    bool ParseVersionInfo(const QByteArray& document);
};

// How long a request may take and how much of an answer is read.
struct TUpdateRequestLimits
{
    int TimeoutMs = 30000;
    qint64 MaxBytes = 256 * 1024;
};

class TMyUpdater : public QObject
{
    Q_OBJECT
public:
    explicit TMyUpdater(QObject* parent = nullptr);
    ~TMyUpdater() override;

    int CurrentVersion = 0;
    bool NewerAvailable = false;
    bool Failed = false;
    TMyVersionInfo Info;
    QString ErrorText; // the request's error message; empty when none
    QString Url;
    bool UseProxy = false;
    int ProxyPort = 0;
    QString ProxyServer;
    bool Silent = false;
    TUpdateRequestLimits Limits;
    std::function<void(TMyUpdater*)> OnComplete;

    void Reset();
    // Starts the request. Only http and https addresses are fetched; any other
    // ends the check as failed.
    void RunUpdateCheck();

private:
    void readBody();
    void requestFinished();
    void complete();

    QNetworkAccessManager* m_network = nullptr;
    QNetworkReply* m_reply = nullptr;
    QTimer m_deadline;
    QByteArray m_body;
    bool m_tooLarge = false;
    bool m_timedOut = false;
    bool m_completed = false;
};
