#pragma once

#include <QHash>
#include <QString>
#include <QTranslator>

class QCoreApplication;

// The program's own texts, and the texts of Qt's own dialogs that Qt's
// Traditional Chinese translation lacks, from the resource table
// translations.json.
class CTableTranslator : public QTranslator {
public:
    explicit CTableTranslator(QObject* parent = nullptr);

    bool isEmpty() const override { return m_texts.isEmpty(); }
    QString translate(const char* context, const char* source, const char* disambiguation = nullptr,
                      int n = -1) const override;

private:
    static QString Key(const char* context, const char* source, const char* disambiguation);
    QHash<QString, QString> m_texts;
};

// Every text in Traditional Chinese: Qt's own translations, then the
// table's, which are searched first.
void InstallTranslations(QCoreApplication& application);
