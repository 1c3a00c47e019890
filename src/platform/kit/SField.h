// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>

#include "SParams.h"
#include "StoredValue.h"

namespace kit {

class SClientDataSet;
class KeyIndex;

// One column of a client dataset (or a calculated display field). The value lives in the
// dataset's active record; the field holds the metadata and runs the assignment rules.
class SField {
public:
    using FieldEvent = std::function<void(SField&)>;
    using GetTextEvent = std::function<void(SField&, QString& text, bool displayText)>;

    SField(SClientDataSet& dataSet, QString fieldName, FieldType type, int size, bool calculated);

    SClientDataSet& DataSet() const { return m_dataSet; }
    const QString& FieldName() const { return m_fieldName; }
    FieldType DataType() const { return m_type; }
    int Size() const { return m_size; }
    bool Calculated() const { return m_calculated; }
    bool IsText() const { return m_type == FieldType::Text || m_type == FieldType::FixedText; }

    QString DisplayLabel() const { return m_displayLabel.isNull() ? m_fieldName : m_displayLabel; }
    void SetDisplayLabel(const QString& label) { m_displayLabel = label; }
    // The heading a person reads over the field: its display label; without one, the readable
    // title it was given, rather than its bare name. Messages keep naming it by its label.
    QString Title() const {
        return !m_displayLabel.isNull() || m_title.isNull() ? DisplayLabel() : m_title;
    }
    void SetTitle(const QString& title) { m_title = title; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    bool Required() const { return m_required; }
    void SetRequired(bool required) { m_required = required; }
    bool IsKey() const { return m_key; }
    void SetKey(bool key) { m_key = key; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    int DisplayWidth() const { return m_displayWidth > 0 ? m_displayWidth : m_size; }
    void SetDisplayWidth(int width) { m_displayWidth = width; }
    const QString& DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString& pattern) { m_displayFormat = pattern; }
    void SetRange(double minValue, double maxValue);
    std::optional<double> MinValue() const { return m_minValue; }
    std::optional<double> MaxValue() const { return m_maxValue; }

    FieldEvent OnValidate;  // may throw to refuse the new value
    FieldEvent OnChange;    // after the value is stored
    GetTextEvent OnGetText;

    // The value in the field's own type: int for the integer types, double, QString, QDateTime.
    QVariant Value() const;
    void SetValue(const QVariant& value);
    QVariant OldValue() const;
    bool IsNull() const;
    void Clear();

    QString AsString() const;
    void SetAsString(const QString& value);
    // SetAsString of a text in UTF-8 (a null view clears the field). A calculated text that
    // fits its width is stored as it is, without a QString: descriptions are written for every
    // record.
    void SetAsUtf8(QByteArrayView utf8);
    // The value of the record being read or calculated as its row holds it; Other where it is
    // not kept so (the record being edited, the field being validated).
    StoredValue Stored() const;
    int AsInteger() const;
    void SetAsInteger(int value);
    double AsFloat() const;
    void SetAsFloat(double value);
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime& value);

    QString Text() const;         // the text offered for editing
    QString DisplayText() const;  // the text shown
    void SetText(const QString& text);

    // A calculated field that shows a field of another dataset's record: the first whose
    // lookupKeyFields hold this record's keyFields (a record with a null key shows nothing).
    // The dataset fills it before OnCalcFields, and searches its texts without calculating.
    void SetLookup(SClientDataSet* lookupDataSet, const QString& keyFields,
                   const QString& lookupKeyFields, const QString& lookupResultField);
    bool Lookup() const { return m_lookupDataSet != nullptr; }

    // Converts any value to the field's own type, applying width and range; throws
    // EConvertError or ERangeError. Null stays null.
    QVariant Normalize(const QVariant& value) const;
    // The stored representation read back in the field's type (raw engine values included).
    QVariant Typed(const QVariant& raw) const;

private:
    friend class SClientDataSet;
    friend class CodeTexts;

    // Writes back a text the field held before, as it was stored (a null view: null). entry: a
    // hint of where the store keeps that text, updated for the next time.
    void restoreText(QByteArrayView utf8, quint32& entry);

    QString textOf(const QVariant& typed) const;
    void checkRange(double value, const QString& text) const;

    SClientDataSet& m_dataSet;
    QString m_fieldName;
    FieldType m_type;
    int m_size;
    bool m_calculated;
    QString m_displayLabel;
    QString m_title;
    bool m_visible = true;
    bool m_required = false;
    bool m_key = false;
    bool m_readOnly = false;
    int m_tag = 0;
    int m_displayWidth = 0;
    QString m_displayFormat;
    std::optional<double> m_minValue;
    std::optional<double> m_maxValue;

    SClientDataSet* m_lookupDataSet = nullptr;
    QString m_keyFields;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
    // The lookup resolved for the records it fills, until the lookup dataset's records change:
    // a single numeric key's column, the index that finds its number, the result field.
    struct ResolvedLookup {
        quint64 version = ~quint64(0);
        const SField* key = nullptr;
        int keyColumn = -1;  // -1: not searched by number
        KeyIndex* index = nullptr;
        const SField* result = nullptr;
    };
    ResolvedLookup m_resolved;

    int m_index = -1;  // position in the record buffer (data) or in the calculated buffer
    bool m_validating = false;
    QVariant m_validatingValue;
};

// A Float field's value as its text shows it (up to 15 significant digits), made without
// allocating: searches and exports write it for every record.
class NumberText {
public:
    explicit NumberText(double value);
    QByteArrayView view() const { return {m_chars.data(), m_size}; }

private:
    std::array<char, 32> m_chars{};
    qsizetype m_size = 0;
};

// Renders a number with a pattern of '#', '0', ',' (grouping on) and '.' (decimal point), with
// literal text around it, using the separators of the given locale.
QString FormatFloat(const QString& pattern, double value, const QLocale& locale);

}  // namespace kit
