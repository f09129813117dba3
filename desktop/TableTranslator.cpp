/*
 * Loads the embedded JSON table into a hash once and answers Qt's text look-ups from it. Loading
 * and look-up build their keys with the same function, so an entry is found only when context,
 * source and disambiguation all agree. Without the table the hash stays empty and Qt's own
 * translations still work.
 */
#include "TableTranslator.h"

#include "res/EmbeddedFiles.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>

CTableTranslator::CTableTranslator(QObject* parent) : QTranslator(parent)
{
    const auto table = resources::FindEmbedded("tables/translations.json");
    if (!table)
        return;
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(table->data()), qsizetype(table->size()));
    for (const QJsonValue entry : QJsonDocument::fromJson(bytes)[u"translations"].toArray()) {
        const QJsonObject text = entry.toObject();
        m_texts.insert(Key(text[u"context"].toString().toUtf8().constData(),
                           text[u"source"].toString().toUtf8().constData(),
                           text[u"disambiguation"].toString().toUtf8().constData()),
                       text[u"text"].toString());
    }
}

// The null characters keep the parts apart: without them "ab" with "c" and "a" with "bc" would
// share a key. A null disambiguation counts as an empty one, which is also what a missing JSON
// field gives.
QString CTableTranslator::Key(const char* context, const char* source, const char* disambiguation)
{
    return QString::fromUtf8(context) + QChar(0) + QString::fromUtf8(source) + QChar(0) +
           QString::fromUtf8(disambiguation ? disambiguation : "");
}

QString CTableTranslator::translate(const char* context, const char* source, const char* disambiguation, int) const
{
    // A miss gives a null string, on which Qt goes on to the next translator.
    return m_texts.value(Key(context, source, disambiguation));
}

void InstallTranslations(QCoreApplication& application)
{
    // Qt's own dialogs and message boxes speak Traditional Chinese too.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase_zh_TW", "qt_zh_TW"}) {
        auto* translator = new QTranslator(&application);
        if (translator->load(QString::fromLatin1(name), folder))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
    QCoreApplication::installTranslator(new CTableTranslator(&application));
}
