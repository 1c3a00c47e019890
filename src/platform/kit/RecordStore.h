// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QVariant>
#include <memory>
#include <vector>

#include "ByteKey.h"
#include "EntryIds.h"
#include "StoredValue.h"
#include "appserver/RowSink.h"

namespace kit {

// The rows of an open dataset, column by column: numbers and date-times unboxed, texts as
// UTF-8 stored once per column, so a code or a repeated text costs one index per row. Rows are
// numbered as they arrive or are appended. A changed text gets an entry of its own (or, where
// texts are shared, the entry of an equal text), so the rows holding the old one keep it.
class RecordStore final : public appserver::RowSink {
public:
    enum class Texts {
        SharedWhileLoading,  // the rows as read; an edit adds its own entry
        AlwaysShared,        // values written again and again, such as descriptions
    };

    explicit RecordStore(Texts texts = Texts::SharedWhileLoading);
    ~RecordStore() override;
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    void begin(const appserver::FieldDefs& fields) override;
    void addNull(int column) override;
    void addInteger(int column, qint64 value) override;
    void addFloat(int column, double value) override;
    void addText(int column, QByteArrayView utf8) override;
    void addDateTime(int column, qint64 wallMsecs) override;
    void addBytes(int column, const QByteArray& bytes) override;
    void endRow() override;
    // After the last row: the look-ups that kept texts once are no longer needed.
    void finishLoading();

    const appserver::FieldDefs& fields() const { return m_fields; }
    int rowCount() const { return m_rows; }
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    appserver::FieldType type(int column) const { return m_columns[size_t(column)].type; }

    bool isNull(int row, int column) const;
    // The value as the server sent it: int, double, QString, QDateTime or QByteArray.
    QVariant value(int row, int column) const;
    appserver::Row values(int row) const;
    int appendRow();  // every column null
    void appendRows(int count);
    void setValue(int row, int column, const QVariant& value);
    // A null view for null. entry, if given: the entry that may hold the text (0: none known),
    // taken when it does, and set to the one the row holds.
    void setText(int row, int column, QByteArrayView utf8, quint32* entry = nullptr);
    void setValues(int row, const appserver::Row& values);
    void clearRow(int row);

    // The value without a QVariant: a text as stored (fixed text with its padding), a blob as
    // Other.
    StoredValue stored(int row, int column) const;
    // Unboxed reads for keys and ordering; the column must be of the matching type.
    qint64 integer(int row, int column) const;
    double real(int row, int column) const;
    qint64 wallClock(int row, int column) const;
    QByteArrayView text(int row, int column) const;  // inline: scans read it for every row
    // A text column's entries: equal ids are equal texts (not always the converse).
    quint32 textId(int row, int column) const;
    quint32 textEntries(int column) const;
    QByteArrayView textEntry(int column, quint32 id) const;

private:
    struct Column {
        appserver::FieldType type = appserver::FieldType::Text;
        std::vector<qint32> integers;
        std::vector<double> reals;
        std::vector<qint64> wallClocks;
        std::vector<QByteArray> blobs;
        std::vector<bool> nulls;               // of every type but the texts
        EntryIds ids;                          // of the texts, 0 for null
        std::vector<QByteArrayView> entries;   // the texts, in the blocks; entry 0 stands for null
        QHash<ShortKey, quint32> sharedShort;  // a text of up to 15 bytes -> entry
        QHash<ByteKey, quint32> shared;        // a longer text -> entry
        qsizetype looked = 0;                  // texts looked for in the two
        bool distinct = false;                 // nearly all texts differ: none is looked for
        quint32 lastShared = 0;                // the entry found or kept last, compared first
        ShortKey lastShort;                    // its key when it is short
    };

    quint32 storeText(Column& column, QByteArrayView utf8);
    QByteArrayView keep(QByteArrayView utf8);

    Texts m_texts;
    bool m_loading = true;
    appserver::FieldDefs m_fields;
    std::vector<Column> m_columns;
    int m_rows = 0;
    // The texts' bytes, in blocks that never move, released together.
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_free = nullptr;
    qsizetype m_freeBytes = 0;
};

inline QByteArrayView RecordStore::text(int row, int column) const {
    const Column& c = m_columns[size_t(column)];
    return c.entries[c.ids[size_t(row)]];
}

}  // namespace kit
