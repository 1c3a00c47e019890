// SPDX-License-Identifier: Apache-2.0
#include "Subject.h"

#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace tregistro {
namespace {

// Words that begin a compound surname ("DE LA CRUZ", "DEL SOLAR").
bool isParticle(QStringView word) {
    static const QStringList particles{u"DE"_s,  u"DEL"_s, u"LA"_s,    u"LAS"_s,
                                       u"LOS"_s, u"SAN"_s, u"SANTA"_s, u"Y"_s};
    // None is longer than five letters, and no word shortens in capitals.
    return word.size() <= 5 && particles.contains(word.toString().toUpper());
}

// The length of the first surname in surnames whose words are one blank apart: its word and
// the particles before it; the last word always belongs to it when all before are particles.
qsizetype firstSurnameLength(const QString& surnames) {
    qsizetype start = 0;
    for (;;) {
        const qsizetype blank = surnames.indexOf(u' ', start);
        if (blank < 0) return surnames.size();
        if (!isParticle(QStringView(surnames).sliced(start, blank - start))) return blank;
        start = blank + 1;
    }
}

}  // namespace

Subject Subject::of(const ExportData& data, const ExportSettings& settings, int worker) {
    Subject subject{&data, &settings, worker};
    subject.employeeRow = data.employeeOf(worker);
    return subject;
}

Subject Subject::withDependant(int row) const {
    Subject subject = *this;
    subject.dependant = row;
    subject.familyRow = data->familyOf(row);
    // The dependant's addresses are the dependant's own, not the worker's worked out before.
    subject.addressGiven[0] = subject.addressGiven[1] = -1;
    return subject;
}

Category Subject::category() const {
    if (known.categoryFor != worker) {
        known.category = worker_(columns::PER_FORM).equals("S"_L1)   ? Category::Trainee
                         : worker_(columns::DES_DERE).equals("S"_L1) ? Category::ThirdParty
                                                                     : Category::Worker;
        known.categoryFor = worker;
    }
    return known.category;
}

int Subject::workerType() const {
    // Asked by most fields of the worker's data.
    if (known.workerTypeFor != worker) {
        known.workerType = worker_(columns::TIP_TRAB).toInt();
        known.workerTypeFor = worker;
    }
    return known.workerType;
}

void Subject::knowDocument() const {
    if (known.documentFor == worker && known.documentEmployee == employeeRow) return;
    known.documentType = employee(columns::TIP_DOCU).toString();
    const Cell number = worker_(columns::COD_EMPL);
    known.documentNumber =
        known.documentType == u"01"_s ? digitsCode(number, 8) : plainText(number);
    known.documentFor = worker;
    known.documentEmployee = employeeRow;
}

const QString& Subject::documentType() const {
    knowDocument();
    return known.documentType;
}

const QString& Subject::documentNumber() const {
    knowDocument();
    return known.documentNumber;
}

QString Subject::label() const {
    // Shared by the problems and the left-out record of the same line.
    if (known.labelFor == worker && known.labelDependant == dependant) return known.label;
    QString text = documentNumber() + u' ' + employee(columns::APE_EMPL).toString();
    const QString names = employee(columns::NOM_EMPL).toString();
    if (!names.isEmpty()) text += u", "_s + names;
    text += u" (contrato "_s + worker_(columns::NRO_CONT).toString() + u')';
    if (dependant >= 0)
        text += u" - derechohabiente %1 %2, %3"_s.arg(digitsCode(dependant_(columns::COD_FAMI), 8),
                                                      family(columns::APE_FAMI).toString(),
                                                      family(columns::NOM_FAMI).toString());
    known.label = text;
    known.labelFor = worker;
    known.labelDependant = dependant;
    return text;
}

QString plainText(const Cell& value) {
    switch (value.kind()) {
        case Cell::Kind::Real: {
            const double number = value.toDouble();
            return QString::number(number, 'f', number == qRound64(number) ? 0 : 2);
        }
        case Cell::Kind::WallClock:
            return dateText(value.toDate());
        default:
            return value.toString();
    }
}

QString digitsCode(const Cell& value, int width) {
    if (value.isNull()) return {};
    // Written for most fields of every record: the digits put in place, no format parser.
    const auto zeroPadded = [width](QByteArrayView digits) {
        QString text(std::max<qsizetype>(width, digits.size()), u'0');
        QChar* end = text.data() + text.size();
        for (qsizetype i = 0; i < digits.size(); ++i)
            end[i - digits.size()] = QLatin1Char(digits[i]);
        return text;
    };
    const auto padded = [&zeroPadded](qlonglong code) {
        if (code < 0) return QString::number(code);
        char digits[24];
        int size = 0;
        for (qulonglong rest = qulonglong(code); rest > 0 || size == 0; rest /= 10)
            digits[size++] = char('0' + rest % 10);
        std::reverse(digits, digits + size);
        return zeroPadded(QByteArrayView(digits, size));
    };
    switch (value.kind()) {
        case Cell::Kind::Text: {
            // A code held as digits shorter than the field, as most are: zeros before it.
            if (const QByteArrayView digits = value.digits();
                !digits.isEmpty() && digits.size() < width && digits.size() < 19)
                return zeroPadded(digits);
            QString text = value.toString();
            bool number = false;
            const qlonglong code = text.toLongLong(&number);
            if (number && text.size() < width) return padded(code);
            return text;
        }
        case Cell::Kind::Integer:
            return padded(value.number());
        default:
            return padded(qRound64(value.toDouble()));
    }
}

QString flagText(const Cell& value) {
    if (value.equals("S"_L1)) return u"1"_s;
    if (value.equals("N"_L1)) return u"0"_s;
    return value.toString();
}

QString dateText(const QDate& date) {
    if (!date.isValid()) return {};
    // dd/mm/aaaa without a format parser: every period of every worker has two.
    char16_t text[10];
    const auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[at + i] = char16_t(u'0' + value % 10);
    };
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);  // one calendar conversion, not three
    put(0, day, 2);
    text[2] = u'/';
    put(3, month, 2);
    text[5] = u'/';
    put(6, year, 4);
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

QDate parseDate(const QString& text) {
    // Written for every period of every worker: a plain scan rather than a format parser.
    if (text.size() != 10 || text.at(2) != u'/' || text.at(5) != u'/') return {};
    const auto number = [&text](int from, int length) {
        int value = 0;
        for (int i = from; i < from + length; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9') return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    const int day = number(0, 2);
    const int month = number(3, 2);
    const int year = number(6, 4);
    if (day < 0 || month < 0 || year < 0) return {};
    return QDate(year, month, day);
}

QString sexText(const Cell& value) {
    if (value.equals("M"_L1) || value.equals("m"_L1)) return u"1"_s;
    if (value.equals("F"_L1) || value.equals("f"_L1)) return u"2"_s;
    return value.toString().toUpper();
}

QString firstSurname(const QString& surnames) {
    const QString words = surnames.simplified();
    return words.left(firstSurnameLength(words));
}

QString secondSurname(const QString& surnames) {
    const QString words = surnames.simplified();
    return words.mid(firstSurnameLength(words) + 1);
}

}  // namespace tregistro
