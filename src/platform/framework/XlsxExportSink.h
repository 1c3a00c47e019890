#pragma once

#include <QStringList>
#include <memory>

#include "ExportSink.h"

class QuaZip;
class QuaZipFile;

namespace framework {

// A workbook in Office Open XML (.xlsx), one worksheet per table: a bold header row, text as
// inline strings, numbers as numbers, dates as dates. Written beside the target under a
// temporary name and moved over it on commit.
class XlsxExportSink : public ExportSink {
public:
    explicit XlsxExportSink(QString path);
    ~XlsxExportSink() override;

    void beginTable(const QString& caption, const QStringList& headers) override;
    void addRow(const QVector<QVariant>& cells) override;
    void endTable() override;
    void commit() override;

    // "A", "B", ... "Z", "AA": the letters of a column, from 0.
    static QString columnName(int index);
    // The name a worksheet may carry: at most 31 characters, none of []:*?/\, unique.
    static QString sheetName(const QString& caption, const QStringList& taken);

private:
    void writeEntry(const QString& name, const QByteArray& content);
    void openEntry(const QString& name);
    void write(const QByteArray& bytes);
    void closeEntry();
    void writeRow(const QVector<QVariant>& cells, bool header);

    QString m_path;
    QString m_partPath;
    std::unique_ptr<QuaZip> m_zip;
    std::unique_ptr<QuaZipFile> m_entry;
    QStringList m_sheets;
    int m_rowNumber = 0;
    int m_columnCount = 0;
    bool m_committed = false;
};

}  // namespace framework
