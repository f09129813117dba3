/*
 * Loads a JSON table into a hash once, at construction, and answers Qt's lookups from it; a table
 * that cannot be opened or parsed leaves the hash empty.
 */
#include "TableTranslator.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

CTableTranslator::CTableTranslator(QObject* parent) : QTranslator(parent)
{
    QFile table(QStringLiteral(":/tables/translations.json"));
    if (!table.open(QIODevice::ReadOnly))
        return;
    for (const QJsonValue entry : QJsonDocument::fromJson(table.readAll())[u"translations"].toArray()) {
        const QJsonObject text = entry.toObject();
        m_texts.insert(Key(text[u"context"].toString().toUtf8().constData(),
                           text[u"source"].toString().toUtf8().constData(),
                           text[u"disambiguation"].toString().toUtf8().constData()),
                       text[u"text"].toString());
    }
}

QString CTableTranslator::Key(const char* context, const char* source, const char* disambiguation)
{
    // The zero characters keep the parts apart: "ab" with "c" and "a" with "bc" get different
    // keys.
    return QString::fromUtf8(context) + QChar(0) + QString::fromUtf8(source) + QChar(0) +
           QString::fromUtf8(disambiguation ? disambiguation : "");
}

QString CTableTranslator::translate(const char* context, const char* source, const char* disambiguation, int) const
{
    // A miss gives a null string, on which Qt asks the next translator.
    return m_texts.value(Key(context, source, disambiguation));
}
