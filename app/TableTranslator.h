#pragma once

#include <QHash>
#include <QString>
#include <QTranslator>

// The texts of Qt's own dialogs that Qt's Traditional Chinese translation
// lacks, from the resource table translations.json.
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
