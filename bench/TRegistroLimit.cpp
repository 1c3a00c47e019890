// SPDX-License-Identifier: Apache-2.0
#include "TRegistroLimit.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <algorithm>
#include <limits>
#include <memory>
#include <span>
#include <tuple>

#include "appserver/RowSink.h"
#include "appserver/ServerError.h"
#include "appserver/Session.h"
#include "kit/RecordStore.h"
#include "kit/SClientDataSet.h"
#include "kit/SField.h"
#include "tregistro/Subject.h"

using namespace Qt::StringLiterals;

namespace {

using Kind = kit::SClientDataSet::StoredValue::Kind;
using tregistro::dateText;
constexpr qint64 kDay = appserver::WallClock::msecsPerDay;

// One value as the rows hold it; a value the dataset gives only as a QVariant keeps its text.
struct Cell {
    Kind kind = Kind::Null;
    qint64 integer = 0;  // Integer; WallClock: its milliseconds
    double real = 0;
    QByteArrayView utf8;
    QByteArray own;
};

Cell cellOf(const kit::StoredValue& stored) {
    Cell c;
    c.kind = stored.kind;
    c.integer = stored.integer;
    c.real = stored.real;
    c.utf8 = stored.text;
    return c;
}

QString textOf(const Cell& c) {
    switch (c.kind) {
        case Kind::Integer:
            return QString::number(c.integer);
        case Kind::Real:
            return QString::number(c.real, 'g', QLocale::FloatingPointShortest);
        case Kind::Text: {
            const QString text = QString::fromUtf8(c.utf8);
            return text.isEmpty() || (!text.back().isSpace() && !text.front().isSpace())
                       ? text
                       : text.trimmed();
        }
        case Kind::WallClock:
            return c.integer % kDay == 0
                       ? QDate::fromJulianDay(c.integer / kDay).toString(Qt::ISODate)
                       : appserver::WallClock::toDateTime(c.integer).toString(Qt::ISODateWithMs);
        default:
            return {};
    }
}

double numberOf(const Cell& c) {
    switch (c.kind) {
        case Kind::Integer:
            return double(c.integer);
        case Kind::Real:
            return c.real;
        case Kind::Text:
            return textOf(c).toDouble();
        default:
            return 0;
    }
}

int intOf(const Cell& c) {
    switch (c.kind) {
        case Kind::Integer:
            return int(c.integer);
        case Kind::Real:
            return QVariant(c.real).toInt();
        case Kind::Text:
            return QVariant(textOf(c)).toInt();
        default:
            return 0;
    }
}

QDate dateOf(const Cell& c) {
    if (c.kind == Kind::WallClock) return QDate::fromJulianDay(c.integer / kDay);
    if (c.kind == Kind::Text) return QVariant(textOf(c)).toDate();
    return {};
}

// For ordering: a missing date-time before every other.
qint64 clockOf(const Cell& c) {
    if (c.kind == Kind::WallClock) return c.integer;
    if (c.kind == Kind::Text) {
        const QDateTime time = QVariant(textOf(c)).toDateTime();
        if (time.isValid()) return appserver::WallClock::fromDateTime(time);
    }
    return std::numeric_limits<qint64>::min();
}

// As the registry writes a stored value: numbers without decimals, dates dd/mm/aaaa.
QString plain(const Cell& c) {
    switch (c.kind) {
        case Kind::Real:
            return QString::number(c.real, 'f', c.real == qRound64(c.real) ? 0 : 2);
        case Kind::WallClock:
            return dateText(QDate::fromJulianDay(c.integer / kDay));
        default:
            return textOf(c);
    }
}

QString padded(qlonglong code, int width) {
    QString digits = QString::number(code);
    return digits.size() < width && code >= 0 ? QString(width - digits.size(), u'0') + digits
                                              : digits;
}

// A code zero-padded to its width; a text that is no number as it is.
QString digits(const Cell& c, int width) {
    if (c.kind == Kind::Null) return {};
    if (c.kind == Kind::Text) {
        const QString text = textOf(c);
        bool number = false;
        const qlonglong code = text.toLongLong(&number);
        return number && text.size() < width ? padded(code, width) : text;
    }
    return padded(qRound64(numberOf(c)), width);
}

QString flag(const Cell& c) {
    const QString text = textOf(c);
    if (text == u"S"_s) return u"1"_s;
    if (text == u"N"_s) return u"0"_s;
    return text;
}

QString sex(const Cell& c) {
    const QString text = textOf(c).toUpper();
    if (text == u"M"_s) return u"1"_s;
    if (text == u"F"_s) return u"2"_s;
    return text;
}

// The first surname is the first word with the particles before it ("DE LA CRUZ").
qsizetype firstSurnameLength(const QString& words) {
    static const QStringList particles{u"DE"_s,  u"DEL"_s, u"LA"_s,    u"LAS"_s,
                                       u"LOS"_s, u"SAN"_s, u"SANTA"_s, u"Y"_s};
    qsizetype start = 0;
    for (;;) {
        const qsizetype blank = words.indexOf(u' ', start);
        if (blank < 0) return words.size();
        const QStringView word = QStringView(words).sliced(start, blank - start);
        if (word.size() > 5 || !particles.contains(word.toString().toUpper())) return blank;
        start = blank + 1;
    }
}

// The rows of a statement as the engine hands them out.
struct Table {
    kit::RecordStore rows;

    int column(const QString& name) const {
        const appserver::FieldDefs& fields = rows.fields();
        for (int i = 0; i < int(fields.size()); ++i)
            if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    Cell at(int row, int column) const {
        return row < 0 || column < 0 ? Cell() : cellOf(rows.stored(row, column));
    }
};

// The open workers' values where the dataset holds them.
struct Workers {
    kit::SClientDataSet& set;

    const kit::SField* field(const QString& name) const {
        const kit::SField* found = set.FindField(name);
        return found && !found->Calculated() ? found : nullptr;
    }
    Cell at(int row, const kit::SField* field) const {
        Cell c;
        if (!field) return c;
        const kit::SClientDataSet::StoredValue stored = set.StoredAt(row, *field);
        if (stored.kind != Kind::Other) return cellOf(stored);
        const QVariant value = set.ValueAt(row, *field);
        switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
                c.kind = Kind::Integer;
                c.integer = value.toLongLong();
                break;
            case QMetaType::Double:
                c.kind = Kind::Real;
                c.real = value.toDouble();
                break;
            case QMetaType::QDate:
            case QMetaType::QDateTime:
                c.kind = Kind::WallClock;
                c.integer = appserver::WallClock::fromDateTime(value.toDateTime());
                break;
            default:
                c.kind = value.isNull() ? Kind::Null : Kind::Text;
                c.own = value.toString().toUtf8();
                c.utf8 = c.own;
        }
        return c;
    }
};

// A table's rows in order of employee (then of a second number), the table's order kept.
struct ByEmployee {
    struct Entry {
        qint64 employee;
        qint64 second;
        int row;
    };
    std::vector<Entry> entries;

    ByEmployee(const Table& table, const QString& employee, const QString& second = {}) {
        const int first = table.column(employee);
        const int next = second.isEmpty() ? -1 : table.column(second);
        entries.reserve(std::size_t(table.rows.rowCount()));
        for (int row = 0; row < table.rows.rowCount(); ++row)
            entries.push_back({qRound64(numberOf(table.at(row, first))),
                               next < 0 ? 0 : qRound64(numberOf(table.at(row, next))), row});
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return std::tie(a.employee, a.second) < std::tie(b.employee, b.second);
        });
    }
    std::pair<const Entry*, const Entry*> of(qint64 employee) const {
        const auto [from, to] = std::equal_range(
            entries.begin(), entries.end(), Entry{employee, 0, -1},
            [](const Entry& a, const Entry& b) { return a.employee < b.employee; });
        return {entries.data() + (from - entries.begin()), entries.data() + (to - entries.begin())};
    }
    int last(qint64 employee, qint64 second = 0) const {
        const auto end = std::upper_bound(
            entries.begin(), entries.end(), Entry{employee, second, -1},
            [](const Entry& a, const Entry& b) {
                return std::tie(a.employee, a.second) < std::tie(b.employee, b.second);
            });
        if (end == entries.begin()) return -1;
        const Entry& found = *(end - 1);
        return found.employee == employee && found.second == second ? found.row : -1;
    }
};

enum Category { Worker = 1, ThirdParty = 4, Trainee = 5 };

bool among(int value, std::initializer_list<int> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

const char16_t* const kParts[] = {u"TIV", u"NBV", u"NUV", u"DTO", u"INT", u"MAN", u"LOT",
                                  u"KIL", u"BLK", u"ETA", u"TIZ", u"NBZ", u"REF"};

// The columns of an address of a worker's or a dependant's row.
template <typename Column>
struct AddressColumns {
    Column parts[13];
    Column department, province, district;

    template <typename Find>
    AddressColumns(const Find& find, int address) {
        for (int i = 0; i < 13; ++i)
            parts[i] = find(u"%1_DIR%2"_s.arg(QString::fromUtf16(kParts[i])).arg(address));
        department = find(u"DTO_DSU%1"_s.arg(address));
        province = find(u"MPI_DSU%1"_s.arg(address));
        district = find(u"LOC_DSU%1"_s.arg(address));
    }
};

using Field = const kit::SField*;

// The workers' columns the files are written from, found once.
struct WorkerColumns {
    explicit WorkerColumns(const Workers& w)
        : contract(w.field(u"NRO_CONT"_s)),
          trainee(w.field(u"PER_FORM"_s)),
          thirdParty(w.field(u"DES_DERE"_s)),
          postingStart(w.field(u"FIN_DERE"_s)),
          postingEnd(w.field(u"FFI_DERE"_s)),
          employee(w.field(u"COD_EMPL"_s)),
          insurance(w.field(u"SEG_PRIV"_s)),
          health(w.field(u"REG_ASES"_s)),
          essaludAddress(w.field(u"DIR_RSUN"_s)),
          type(w.field(u"TIP_TRAB"_s)),
          pension(w.field(u"REG_PENS"_s)),
          labourRegime(w.field(u"REG_LABO"_s)),
          education(w.field(u"NIV_EDUC"_s)),
          occupation(w.field(u"OCU_PACI"_s)),
          cuspp(w.field(u"NUM_CUSS"_s)),
          sctrPension(w.field(u"SCT_PENS"_s)),
          sctrHealth(w.field(u"SCT_SALU"_s)),
          contractType(w.field(u"TIP_CONT"_s)),
          alternative(w.field(u"REG_ALTE"_s)),
          maximum(w.field(u"JOR_MAXI"_s)),
          night(w.field(u"HOR_NOCT"_s)),
          unionised(w.field(u"SIN_DICA"_s)),
          payPeriod(w.field(u"PER_REMU"_s)),
          situation(w.field(u"SIT_TRAB"_s)),
          fifthExempt(w.field(u"QUI_EXON"_s)),
          special(w.field(u"SIT_ESPT"_s)),
          payment(w.field(u"TIP_PAGO"_s)),
          category(w.field(u"CAT_OCEM"_s)),
          doubleTax(w.field(u"CON_DOTR"_s)),
          casRuc(w.field(u"RUC_TIPO"_s)),
          modality(w.field(u"TIP_MOFO"_s)),
          mother(w.field(u"MAD_RESF"_s)),
          centre(w.field(u"TIP_CEFO"_s)),
          postingRuc(w.field(u"RUC_DERE"_s)),
          postedOut(w.field(u"DES_DEEN"_s)),
          hostRuc(w.field(u"RUC_DEDE"_s)),
          hostEstablishment(w.field(u"CES_DEDE"_s)),
          eps(w.field(u"EPS_CODI"_s)),
          address{{[&w](const QString& n) { return w.field(n); }, 1},
                  {[&w](const QString& n) { return w.field(n); }, 2}} {}

    Field contract, trainee, thirdParty, postingStart, postingEnd, employee, insurance, health,
        essaludAddress, type, pension, labourRegime, education, occupation, cuspp, sctrPension,
        sctrHealth, contractType, alternative, maximum, night, unionised, payPeriod, situation,
        fifthExempt, special, payment, category, doubleTax, casRuc, modality, mother, centre,
        postingRuc, postedOut, hostRuc, hostEstablishment, eps;
    AddressColumns<Field> address[2];
};

// One structure's file, written in large blocks.
struct Output {
    QString path;
    std::unique_ptr<QFile> file;
    QByteArray pending;

    void flush() {
        if (!file) {
            file = std::make_unique<QFile>(path);
            if (!file->open(QIODevice::WriteOnly)) fail();
        }
        if (file->write(pending) != pending.size()) fail();
        pending.clear();
    }
    [[noreturn]] void fail() const {
        throw appserver::ServerError(u"No se puede escribir %1"_s.arg(path));
    }
};

class PlainLoop {
public:
    PlainLoop(appserver::Session& session, kit::SClientDataSet& dataSet, int company,
              const tregistro::ExportSettings& settings, const TRegistroVerdict& verdict,
              const QString& folder)
        : m_workers{dataSet},
          m_w(m_workers),
          m_company(company),
          m_settings(settings),
          m_verdict(verdict),
          m_encoder(tregistro::encodingName(settings.encoding).toLatin1().constData()) {
        const appserver::Params ofCompany{{u"P_COD_EMPR"_s, company}};
        const appserver::ResultSet companyRow =
            session.openProvider(u"DtsGnEmpre"_s, {{u"PSM_COD_EMPR"_s, company}});
        for (int i = 0; i < int(companyRow.fields.size()); ++i)
            if (companyRow.fields[i].name == u"NIT_EMPR"_s && !companyRow.rows.isEmpty())
                m_ruc = companyRow.rows.front().at(i).toString().trimmed();
        const std::pair<QString, QString> statements[] = {
            {u"SPrvdrBiEmple"_s, {}},
            {u"SPrvdrBiFamil"_s, {}},
            {u"DtsPTemporal"_s,
             u"SELECT COD_EMPR, COD_EMPL, NRO_CONT, FEC_INGR, FEC_RETI FROM NM_CONTR "
             u"WHERE COD_EMPR = :P_COD_EMPR"_s},
            {u"DtsPTemporal"_s,
             u"SELECT * FROM NM_DDSUF WHERE COD_EMPR = :P_COD_EMPR ORDER BY COD_EMPL, NRO_CONT, "
             u"COD_FAMI"_s},
            {u"DtsPTemporal"_s, u"SELECT * FROM NM_HPESU WHERE COD_EMPR = :P_COD_EMPR"_s},
        };
        Table* tables[] = {&m_employees, &m_family, &m_contracts, &m_dependants, &m_history};
        for (int i = 0; i < 5; ++i) {
            session.readProvider(statements[i].first, ofCompany, statements[i].second,
                                 tables[i]->rows);
            tables[i]->rows.finishLoading();
        }
        m_employeeRows = std::make_unique<ByEmployee>(m_employees, u"COD_EMPL"_s);
        m_familyRows = std::make_unique<ByEmployee>(m_family, u"COD_EMPL"_s, u"COD_FAMI"_s);
        m_contractRows = std::make_unique<ByEmployee>(m_contracts, u"COD_EMPL"_s);
        m_dependantRows = std::make_unique<ByEmployee>(m_dependants, u"COD_EMPL"_s);
        m_historyRows = std::make_unique<ByEmployee>(m_history, u"COD_EMPL"_s);
        m_e = {m_employees.column(u"TIP_DOCU"_s), m_employees.column(u"FEC_NACI"_s),
               m_employees.column(u"APE_EMPL"_s), m_employees.column(u"NOM_EMPL"_s),
               m_employees.column(u"SEX_EMPL"_s), m_employees.column(u"TEL_EMPL"_s),
               m_employees.column(u"EMA_EMPL"_s)};
        m_f = {m_family.column(u"FEC_NACI"_s), m_family.column(u"APE_FAMI"_s),
               m_family.column(u"NOM_FAMI"_s), m_family.column(u"SEX_FAMI"_s),
               m_family.column(u"PAR_FAMI"_s), m_family.column(u"FEC_CONC"_s)};
        m_c = {m_contracts.column(u"NRO_CONT"_s), m_contracts.column(u"FEC_INGR"_s),
               m_contracts.column(u"FEC_RETI"_s)};
        m_h = {m_history.column(u"NRO_CONT"_s), m_history.column(u"COD_EMPR"_s),
               m_history.column(u"FEC_NOVE"_s), m_history.column(u"ACT_HORA"_s),
               m_history.column(u"IDE_CAMP"_s), m_history.column(u"VAL_PARA"_s)};
        m_d = {m_dependants.column(u"NRO_CONT"_s), m_dependants.column(u"COD_FAMI"_s),
               m_dependants.column(u"DIR_RSUN"_s)};
        const auto dependantColumn = [this](const QString& n) { return m_dependants.column(n); };
        m_dependantAddress.emplace_back(dependantColumn, 1);
        m_dependantAddress.emplace_back(dependantColumn, 2);
        const auto file = [&](int structure, const QString& name) {
            if (settings.structures.contains(structure))
                m_outputs[structure].path = QDir(folder).filePath(name);
        };
        file(4, u"RP_%1.ide"_s.arg(m_ruc));
        file(5, u"RP_%1.tra"_s.arg(m_ruc));
        file(9, u"RP_%1.pfl"_s.arg(m_ruc));
        file(10, u"RP_%1.ter"_s.arg(m_ruc));
        file(11, u"RP_%1.per"_s.arg(m_ruc));
        file(17, u"RP_%1.est"_s.arg(m_ruc));
        file(23, u"RP_%1.lug"_s.arg(m_ruc));
        file(13, u"RD_%1_%2_ALTA.TXT"_s.arg(m_ruc, settings.fileDate.toString(u"ddMMyyyy"_s)));
    }

    void run() {
        std::vector<std::pair<qint64, int>> rows(std::size_t(m_workers.set.RecordCount()));
        for (int row = 0; row < int(rows.size()); ++row)
            rows[std::size_t(row)] = {qRound64(numberOf(m_workers.at(row, m_w.employee))), row};
        std::stable_sort(rows.begin(), rows.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<int> person;
        for (std::size_t i = 0; i < rows.size();) {
            const qint64 id = rows[i].first;
            person.clear();
            while (i < rows.size() && rows[i].first == id) person.push_back(rows[i++].second);
            if (!std::binary_search(m_verdict.people.begin(), m_verdict.people.end(), id))
                writePerson(id, person);
        }
        for (Output& output : m_outputs)
            if (!output.pending.isEmpty()) output.flush();
    }

private:
    struct Record {
        int row = -1;
        Category category = Worker;
        QDate start, end;
        QString contract;
    };

    Cell worker(int row, Field field) const { return m_workers.at(row, field); }

    Record recordOf(qint64 employee, int row) const {
        Record r;
        r.row = row;
        r.contract = textOf(worker(row, m_w.contract));
        r.category = textOf(worker(row, m_w.trainee)) == u"S"_s      ? Trainee
                     : textOf(worker(row, m_w.thirdParty)) == u"S"_s ? ThirdParty
                                                                     : Worker;
        if (r.category == ThirdParty) {
            r.start = dateOf(worker(row, m_w.postingStart));
            r.end = dateOf(worker(row, m_w.postingEnd));
            return r;
        }
        int contract = -1;
        const auto [from, to] = m_contractRows->of(employee);
        for (auto entry = from; entry != to; ++entry)
            if (textOf(m_contracts.at(entry->row, m_c.number)) == r.contract) contract = entry->row;
        r.start = dateOf(m_contracts.at(contract, m_c.start));
        r.end = dateOf(m_contracts.at(contract, m_c.end));
        return r;
    }

    void writePerson(qint64 employee, const std::vector<int>& rows) {
        std::vector<Record> records;
        for (int row : rows) records.push_back(recordOf(employee, row));
        // The current record: the open relation, else the latest; of several, the one that
        // started last.
        const auto rank = [](const Record& r) {
            return std::make_tuple(!r.end.isValid(), r.end.isValid() ? r.end : r.start, r.start,
                                   r.contract);
        };
        const Record* me = &records.front();
        for (const Record& r : records)
            if (rank(r) > rank(*me)) me = &r;
        m_employeeRow = m_employeeRows->last(employee);
        m_documentType = textOf(this->employee(m_e.document));
        const Cell number = worker(me->row, m_w.employee);
        m_documentNumber = m_documentType == u"01"_s ? digits(number, 8) : plain(number);

        if (wanted(4)) personalData(*me);
        if (me->category == Worker && wanted(5)) workerData(*me);
        if (me->category == Trainee && wanted(9)) traineeData(*me);
        if (me->category == ThirdParty && wanted(10)) thirdPartyData(*me);
        if (wanted(11))
            for (const Record& r : records) periods(employee, r);
        if (me->category == Worker && wanted(17)) establishment(*me);
        if (me->category != Worker && wanted(23)) place(*me);
        if (wanted(13)) dependants(employee, *me);
    }

    bool wanted(int structure) const { return !m_outputs[structure].path.isEmpty(); }

    void start() {
        m_line.clear();
        add(m_documentType);
        add(m_documentNumber);
    }
    void add(const QString& value) {
        m_line += value;
        m_line += u'|';
    }
    void empty(int fields = 1) {
        for (int i = 0; i < fields; ++i) m_line += u'|';
    }
    void addIf(bool applies, const QString& value) { applies ? add(value) : empty(); }
    void emit(int structure) {
        if (!m_settings.trailingSeparator) m_line.chop(1);
        m_line += m_settings.crlf ? u"\r\n"_s : u"\n"_s;
        Output& output = m_outputs[structure];
        output.pending += plainBytes(m_line) ? m_line.toLatin1() : m_encoder.encode(m_line);
        if (output.pending.size() > (1 << 20)) output.flush();
    }
    // Characters whose codes are their bytes in the character set.
    bool plainBytes(const QString& line) const {
        if (m_settings.encoding == tregistro::Encoding::Utf8) return QtPrivate::isAscii(line);
        return std::all_of(line.begin(), line.end(), [](QChar c) {
            return c.unicode() < 0x80 || (c.unicode() >= 0xA0 && c.unicode() <= 0xFF);
        });
    }

    void surnames(const Cell& value) {
        const QString words = textOf(value).simplified();
        const qsizetype first = firstSurnameLength(words);
        add(words.left(first));
        add(words.mid(first + 1));
    }

    // An address is given when any of its parts or its department is.
    template <typename Column, typename Value>
    static bool addressGiven(const AddressColumns<Column>& columns, const Value& value) {
        if (value(columns.department).kind != Kind::Null) return true;
        for (const Column& part : columns.parts)
            if (!textOf(value(part)).isEmpty()) return true;
        return false;
    }
    template <typename Column, typename Value>
    void address(const AddressColumns<Column>& columns, const Value& value, bool applies) {
        if (!applies) return empty(14);
        for (const Column& part : columns.parts) add(plain(value(part)));
        const Cell department = value(columns.department);
        const Cell province = value(columns.province);
        const Cell district = value(columns.district);
        if (department.kind == Kind::Null || province.kind == Kind::Null ||
            district.kind == Kind::Null)
            return empty();
        add(digits(department, 2) + digits(province, 2) + digits(district, 2));
    }

    Cell employee(int column) const { return m_employees.at(m_employeeRow, column); }

    void personalData(const Record& me) {
        start();
        empty();  // the issuing country: not held
        add(plain(employee(m_e.birth)));
        surnames(employee(m_e.surnames));
        add(plain(employee(m_e.names)));
        add(sex(employee(m_e.sex)));
        add(m_documentType == u"01"_s ? m_settings.nationality : QString());
        empty();
        add(plain(employee(m_e.phone)));
        add(plain(employee(m_e.email)));
        const auto value = [&](Field field) { return worker(me.row, field); };
        const bool second = addressGiven(m_w.address[1], value);
        address(m_w.address[0], value, true);
        address(m_w.address[1], value, second);
        bool essalud = false;
        if (me.category == Trainee) {
            essalud = textOf(value(m_w.insurance)) == u"1"_s;
        } else {
            const QString regime = textOf(value(m_w.health));
            essalud = regime.size() == 2 && regime >= u"00"_s && regime <= u"05"_s;
        }
        addIf(second && essalud && addressGiven(m_w.address[0], value),
              plain(value(m_w.essaludAddress)));
        emit(4);
    }

    void workerData(const Record& me) {
        const auto code = [&](Field field, int width) {
            return digits(worker(me.row, field), width);
        };
        const auto flagOf = [&](Field field) { return flag(worker(me.row, field)); };
        const int type = intOf(worker(me.row, m_w.type));
        const bool employed = !among(type, {23, 66, 71});
        const bool footnote = !among(type, {23, 66, 71, 73});
        const int pension = intOf(worker(me.row, m_w.pension));
        start();
        empty();
        addIf(footnote, code(m_w.labourRegime, 2));
        addIf(employed, code(m_w.education, 2));
        addIf(employed, plain(worker(me.row, m_w.occupation)));
        addIf(type != 66, m_settings.disability);
        addIf(pension >= 21 && pension <= 25, plain(worker(me.row, m_w.cuspp)));
        addIf(!among(type, {88, 98}), code(m_w.sctrPension, 1));
        addIf(footnote, code(m_w.contractType, 2));
        addIf(employed, flagOf(m_w.alternative));
        addIf(employed, flagOf(m_w.maximum));
        addIf(employed, flagOf(m_w.night));
        addIf(footnote, flagOf(m_w.unionised));
        addIf(footnote, code(m_w.payPeriod, 1));
        empty();
        add(code(m_w.situation, 1));
        addIf(!among(type, {23, 66, 67, 71}), flagOf(m_w.fifthExempt));
        addIf(employed, code(m_w.special, 1));
        addIf(footnote, code(m_w.payment, 1));
        addIf(!among(type, {19, 20, 21, 23, 66, 71, 88, 89, 90, 91, 98}), code(m_w.category, 2));
        addIf(!among(type, {23, 66, 67, 71}), code(m_w.doubleTax, 1));
        addIf(type == 67, plain(worker(me.row, m_w.casRuc)));
        emit(5);
    }

    void traineeData(const Record& me) {
        const Cell modality = worker(me.row, m_w.modality);
        const bool secigra = textOf(modality) == u"10"_s;
        start();
        empty();
        add(digits(modality, 2));
        addIf(!secigra, digits(worker(me.row, m_w.insurance), 1));
        add(digits(worker(me.row, m_w.education), 2));
        addIf(!secigra, plain(worker(me.row, m_w.occupation)));
        addIf(!secigra && textOf(employee(m_e.sex)).toUpper() == u"F"_s,
              flag(worker(me.row, m_w.mother)));
        addIf(!secigra, m_settings.disability);
        // Held as "01" to "04"; the registry takes the digit.
        const QString centre = textOf(worker(me.row, m_w.centre));
        addIf(!secigra, centre.size() == 2 && centre.startsWith(u'0') ? centre.mid(1) : centre);
        addIf(!secigra, flag(worker(me.row, m_w.night)));
        emit(9);
    }

    void thirdPartyData(const Record& me) {
        start();
        empty();
        add(plain(worker(me.row, m_w.postingRuc)));
        add(digits(worker(me.row, m_w.sctrPension), 1));
        emit(10);
    }

    void establishment(const Record& me) {
        const bool postedOut = textOf(worker(me.row, m_w.postedOut)) == u"S"_s;
        start();
        empty();
        add(postedOut ? plain(worker(me.row, m_w.hostRuc)) : m_ruc);
        add(postedOut ? textOf(worker(me.row, m_w.hostEstablishment))
                      : m_settings.ownEstablishment);
        emit(17);
    }

    void place(const Record& me) {
        const QString own = textOf(worker(me.row, m_w.hostEstablishment));
        start();
        empty();
        add(QString::number(int(me.category)));
        add(own.isEmpty() ? m_settings.ownEstablishment : own);
        emit(23);
    }

    // The relation's period, then one per value each tracked parameter held: the history's
    // previous values, closed the day before their novelty date.
    void periods(qint64 employee, const Record& r) {
        const auto line = [&](int type, const QDate& from, const QDate& to, const QString& code) {
            start();
            empty();
            add(QString::number(int(r.category)));
            add(QString::number(type));
            add(dateText(from));
            add(dateText(to));
            addIf(type != 1 || to.isValid(), code);
            addIf(type == 3 && (code == u"01"_s || code == u"03"_s),
                  digits(worker(r.row, m_w.eps), 1));
            emit(11);
        };
        line(1, r.start, r.end, {});
        struct Tracked {
            int change;  // IDE_CAMP of the history
            int type;
            Field WorkerColumns::*column;
            int width;
        };
        static constexpr Tracked ofWorkers[] = {{1, 2, &WorkerColumns::type, 2},
                                                {3, 3, &WorkerColumns::health, 2},
                                                {2, 4, &WorkerColumns::pension, 2},
                                                {4, 5, &WorkerColumns::sctrHealth, 1}};
        const std::span<const Tracked> tracked =
            r.category == Worker       ? std::span<const Tracked>(ofWorkers)
            : r.category == ThirdParty ? std::span<const Tracked>(ofWorkers).last(1)
                                       : std::span<const Tracked>();
        if (tracked.empty()) return;
        std::vector<int> history;
        const auto [from, to] = m_historyRows->of(employee);
        for (auto entry = from; entry != to; ++entry)
            if (textOf(m_history.at(entry->row, m_h.contract)) == r.contract &&
                intOf(m_history.at(entry->row, m_h.company)) == m_company)
                history.push_back(entry->row);
        std::stable_sort(history.begin(), history.end(), [&](int a, int b) {
            const qint64 first = clockOf(m_history.at(a, m_h.novelty));
            const qint64 second = clockOf(m_history.at(b, m_h.novelty));
            if (first != second) return first < second;
            return clockOf(m_history.at(a, m_h.recorded)) < clockOf(m_history.at(b, m_h.recorded));
        });
        for (const Tracked& parameter : tracked) {
            // SCTR health "0" is no cover: no period.
            const auto period = [&](const QDate& start, const QDate& end, const QString& code) {
                if (parameter.type == 5 && (code.isEmpty() || code == u"0"_s)) return;
                line(parameter.type, start, end, code);
            };
            QDate since = r.start;
            for (int row : history) {
                if (intOf(m_history.at(row, m_h.change)) != parameter.change) continue;
                const QDate date = dateOf(m_history.at(row, m_h.novelty));
                period(since, date.addDays(-1),
                       digits(m_history.at(row, m_h.previous), parameter.width));
                since = date;
            }
            period(since, r.end, digits(worker(r.row, m_w.*parameter.column), parameter.width));
        }
    }

    void dependants(qint64 employee, const Record& me) {
        const auto [from, to] = m_dependantRows->of(employee);
        for (auto entry = from; entry != to; ++entry) {
            const int row = entry->row;
            if (textOf(m_dependants.at(row, m_d.contract)) != me.contract) continue;
            const Cell code = m_dependants.at(row, m_d.member);
            const qint64 member = qRound64(numberOf(code));
            if (std::binary_search(m_verdict.dependants.begin(), m_verdict.dependants.end(),
                                   std::make_tuple(employee, me.contract, member)))
                continue;
            const int family = m_familyRows->last(employee, member);
            const auto person = [&](int column) { return m_family.at(family, column); };
            const auto value = [&](int column) { return m_dependants.at(row, column); };
            m_line.clear();
            add(m_documentType);
            add(m_documentNumber);
            add(u"01"_s);  // the module holds a DNI for every dependant
            add(digits(code, 8));
            empty();
            const Cell birth = person(m_f.birth);
            add(plain(birth));
            surnames(person(m_f.surnames));
            add(plain(person(m_f.names)));
            add(sex(person(m_f.sex)));
            const Cell link = person(m_f.link);
            add(plain(link));
            empty(2);
            const QDate conception = dateOf(person(m_f.conception));
            addIf(textOf(link) == u"04"_s,
                  conception.isValid() ? conception.toString(u"MMyyyy"_s) : QString());
            // Addresses only for a minor with DNI: the others' come from RENIEC.
            const QDate born = dateOf(birth);
            const bool minor = born.isValid() && born.addYears(18) > m_settings.fileDate;
            const bool second = minor && addressGiven(m_dependantAddress[1], value);
            address(m_dependantAddress[0], value, minor);
            address(m_dependantAddress[1], value, second);
            addIf(second && addressGiven(m_dependantAddress[0], value), plain(value(m_d.address)));
            empty(3);
            emit(13);
        }
    }

    Workers m_workers;
    WorkerColumns m_w;
    int m_company;
    const tregistro::ExportSettings& m_settings;
    const TRegistroVerdict& m_verdict;
    QStringEncoder m_encoder;
    QString m_ruc;
    Table m_employees, m_family, m_contracts, m_dependants, m_history;
    std::unique_ptr<ByEmployee> m_employeeRows, m_familyRows, m_contractRows, m_dependantRows,
        m_historyRows;
    struct {
        int document, birth, surnames, names, sex, phone, email;
    } m_e{};
    struct {
        int birth, surnames, names, sex, link, conception;
    } m_f{};
    struct {
        int number, start, end;
    } m_c{};
    struct {
        int contract, company, novelty, recorded, change, previous;
    } m_h{};
    struct {
        int contract, member, address;
    } m_d{};
    std::vector<AddressColumns<int>> m_dependantAddress;
    Output m_outputs[24];
    // The person in hand.
    int m_employeeRow = -1;
    QString m_documentType;
    QString m_documentNumber;
    QString m_line;
};

}  // namespace

void writePlainTRegistro(appserver::Session& session, kit::SClientDataSet& workers, int company,
                         const tregistro::ExportSettings& settings, const TRegistroVerdict& verdict,
                         const QString& folder) {
    PlainLoop(session, workers, company, settings, verdict, folder).run();
}
