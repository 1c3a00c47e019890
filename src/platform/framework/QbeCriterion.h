#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include "kit/SField.h"

namespace framework {

enum class QbeOperator {
    Equal,
    NotEqual,
    AtLeast,
    AtMost,
    Between,
    BeginsWith,
    Contains,
    Pattern,
    Empty
};

// What the user asks of one field in the query by example.
struct QbeCriterion {
    QString fieldName;
    QbeOperator op = QbeOperator::Equal;
    QString value;
    QString valueTo;  // upper end of a range

    bool operator==(const QbeCriterion&) const = default;
};

// The operators offered for a field, and their captions.
QVector<QbeOperator> qbeOperatorsFor(const kit::SField& field);
QString qbeOperatorCaption(QbeOperator op);
bool qbeOperatorNeedsValue(QbeOperator op);

}  // namespace framework
