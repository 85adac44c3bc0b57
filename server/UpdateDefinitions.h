#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What the update file tells every installation, read from a folder of source definitions:
//   *.source       one news source record in its text form each, in file-name order
//   message.txt    an optional message, handed to each installation once
//   server.conf    optional "name = value" lines: updateurl, newversionurl, contactemail, and
//                  maxage (seconds a cache may keep the update file without asking; 0)
// "${SERVER}" anywhere in these files stands for the server's own address.
class UpdateDefinitions
{
  public:
    // Reads the folder; files that would break the update file are left out and described in
    // problems. A missing folder gives no definitions and one problem.
    static UpdateDefinitions Load(const QString& folder, const QByteArray& serverUrl,
                                  QStringList* problems);

    QList<QByteArray> Records;
    QByteArray Message;
    QByteArray UpdateUrl;
    QByteArray NewVersionUrl;
    QByteArray ContactEmail;
    int MaxAgeSeconds = 0;

    // The update file: sections ended by "[end]", lines ended by CR LF, and a final line break
    // so that a client which drops the last byte of a response still sees the last "[end]".
    QByteArray UpdateFile() const;

    // The most records an installation can keep (its count is stored as two digits).
    static constexpr int MaxRecords = 99;
};

// Why a text cannot go into the update file as a section body, or an empty text when it can:
// a body must not hold line breaks where the reader expects one line, nor anything the reader
// would take for a section header or a section end.
QString SectionBodyProblem(const QByteArray& body, bool singleLine);

// True when text is a news source record the reader accepts: nine fields, each ended by "@@".
bool IsCompleteRecord(const QByteArray& text);
// Why a client would take the record's markers for corrupted; empty when they are sound.
QString MarkerProblem(const QByteArray& record);
