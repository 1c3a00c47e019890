// SPDX-License-Identifier: Apache-2.0
#include <QSet>
#include <algorithm>

#include "Structure.h"
#include "TRegistroError.h"

using namespace Qt::StringLiterals;

namespace tregistro {
namespace {

using S = const Subject&;
using K = FieldKind;

bool always(S) { return true; }

// A category or a register type, written on every line of their structures: the texts of the
// digits are made once.
QString digitText(int digit) {
    static const QString digits[] = {u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s,
                                     u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s};
    return digit >= 0 && digit <= 9 ? digits[digit] : QString::number(digit);
}

bool isDigits(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

Field::Source worker(const QString& name) {
    return [column = ColumnName(name)](S s) { return plainText(s.worker_(column)); };
}
Field::Source workerCode(const QString& name, int width) {
    return [column = ColumnName(name), width](S s) { return digitsCode(s.worker_(column), width); };
}
Field::Source workerFlag(const QString& name) {
    return [column = ColumnName(name)](S s) { return flagText(s.worker_(column)); };
}
Field::Source nothing() {
    return [](S) { return QString(); };
}

bool foreignDocument(const QString& type) { return type == u"07"_s || type == u"24"_s; }

// Worker types, regimes and codes held as flags or numbers in the record.
bool isCas(S s) { return s.workerType() == 67; }
// EsSalud's health regimes are 00 to 05; a trainee's medical insurance is 1 EsSalud, 2 private.
bool insuredByEssalud(S s) {
    if (s.category() == Category::Trainee) return s.worker_(columns::SEG_PRIV).equals("1"_L1);
    const QString regime = s.worker_(columns::REG_ASES).toString();
    return regime.size() == 2 && regime >= u"00"_s && regime <= u"05"_s;
}
bool inPrivatePensionSystem(S s) {
    const int regime = s.worker_(columns::REG_PENS).toInt();
    return regime >= 21 && regime <= 25;
}

// Whose identity a run of fields gives: the worker's (the employee's row) or a dependant's
// (the family row).
struct Person {
    QString whose;  // appended to the document fields' names
    const QString& (*documentType)(S);
    Field::Source documentNumber;
    Cell (*value)(S, const ColumnName& column);
    ColumnName surnames, names, sex;  // columns of the row
};

Cell employeeValue(S s, const ColumnName& column) { return s.employee(column); }
Cell familyValue(S s, const ColumnName& column) { return s.family(column); }

const Person kWorker{{},
                     [](S s) -> const QString& { return s.documentType(); },
                     [](S s) { return s.documentNumber(); },
                     employeeValue,
                     columns::APE_EMPL,
                     columns::NOM_EMPL,
                     columns::SEX_EMPL};

QString dependantsNumber(S s) { return digitsCode(s.dependant_(columns::COD_FAMI), 8); }

// The module holds a DNI for every dependant.
const QString& dependantsDocumentType(S) {
    static const QString dni = u"01"_s;
    return dni;
}

const Person kDependant{
    u" del derechohabiente"_s, dependantsDocumentType, dependantsNumber, familyValue,
    columns::APE_FAMI,         columns::NOM_FAMI,      columns::SEX_FAMI};

// The person's identity document: type, number and issuing country.
std::vector<Field> documentFields(int first, const Person& person) {
    return {
        {.number = first,
         .name = u"Tipo de documento"_s + person.whose,
         .source = [type = person.documentType](S s) { return type(s); },
         .width = 2,
         .kind = K::Code,
         .table = u"T3"_s,
         .required = always},
        {.number = first + 1,
         .name = u"Número de documento"_s + person.whose,
         .source = person.documentNumber,
         .width = 15,
         .required = always,
         .rule =
             [type = person.documentType](S s, const QString& value) {
                 return type(s) == u"01"_s && (value.size() != 8 || !isDigits(value))
                            ? u"Un DNI tiene 8 dígitos"_s
                            : QString();
             }},
        {.number = first + 2,
         .name = u"País emisor del documento"_s,
         .source = nothing(),
         .width = 3,
         .kind = K::Code,
         .table = u"T26"_s,
         .applies = [type = person.documentType](S s) { return foreignDocument(type(s)); },
         .required = always,
         .missing = u"Falta el país emisor, obligatorio para pasaporte y documento de identidad "
                    u"extranjero: el módulo no lo guarda"_s},
    };
}

// The three fields every record of the worker starts with, the document's type taken from
// the part of table 3 the structure admits.
std::vector<Field> identity(const QString& documentTypes = u"T3"_s) {
    std::vector<Field> fields = documentFields(1, kWorker);
    fields.front().table = documentTypes;
    return fields;
}

// The identity document, then birth date, surnames, names and sex.
std::vector<Field> personFields(int first, const Person& person) {
    std::vector<Field> fields = documentFields(first, person);
    const auto text = [value = person.value](const ColumnName& column) {
        return [value, column](S s) { return plainText(value(s, column)); };
    };
    const auto surname = [value = person.value,
                          column = person.surnames](QString (*part)(const QString&)) {
        return [value, column, part](S s) { return part(value(s, column).toString()); };
    };
    const std::vector<Field> own{
        {.number = first + 3,
         .name = u"Fecha de nacimiento"_s,
         .source = text(columns::FEC_NACI),
         .width = 10,
         .kind = K::Date,
         .required = always,
         .rule =
             [](S s, const QString& value) {
                 return parseDate(value) > s.settings->fileDate
                            ? u"La fecha de nacimiento es posterior a la fecha del archivo (%1)"_s
                                  .arg(dateText(s.settings->fileDate))
                            : QString();
             }},
        {.number = first + 4,
         .name = u"Apellido paterno"_s,
         .source = surname(firstSurname),
         .width = 40,
         .required = always},
        {.number = first + 5,
         .name = u"Apellido materno"_s,
         .source = surname(secondSurname),
         .width = 40},
        {.number = first + 6,
         .name = u"Nombres"_s,
         .source = text(person.names),
         .width = 40,
         .required = always},
        {.number = first + 7,
         .name = u"Sexo"_s,
         .source = [value = person.value,
                    column = person.sex](S s) { return sexText(value(s, column)); },
         .width = 1,
         .kind = K::Code,
         .table = u"SEXO"_s,
         .required = always},
    };
    fields.insert(fields.end(), own.begin(), own.end());
    return fields;
}

const QString kAddressParts[] = {u"TIV"_s, u"NBV"_s, u"NUV"_s, u"DTO"_s, u"INT"_s,
                                 u"MAN"_s, u"LOT"_s, u"KIL"_s, u"BLK"_s, u"ETA"_s,
                                 u"TIZ"_s, u"NBZ"_s, u"REF"_s};

ColumnName partColumn(const QString& part, int address) {
    return ColumnName(u"%1_DIR%2"_s.arg(part).arg(address));
}

// Columns of an address, named once: they are read for every record.
struct AddressColumns {
    std::vector<ColumnName> parts;
    ColumnName department, province, district, country;
};

const AddressColumns& addressColumns(int address) {
    static const auto build = [](int n) {
        AddressColumns columns{{},
                               ColumnName(u"DTO_DSU%1"_s.arg(n)),
                               ColumnName(u"MPI_DSU%1"_s.arg(n)),
                               ColumnName(u"LOC_DSU%1"_s.arg(n)),
                               ColumnName(u"PAI_DSU%1"_s.arg(n))};
        for (const QString& part : kAddressParts) columns.parts.push_back(partColumn(part, n));
        return columns;
    };
    static const AddressColumns one = build(1);
    static const AddressColumns two = build(2);
    return address == 1 ? one : two;
}

bool hasColumn(S s, const ColumnName& column) { return !s.addressValue(column).isEmpty(); }

// An address is given when any of its parts or its department is.
bool addressGiven(S s, int address) {
    int& given = s.addressGiven[address - 1];
    if (given < 0) {
        const AddressColumns& columns = addressColumns(address);
        given = s.addressValue(columns.department).isNull() ? 0 : 1;
        for (const ColumnName& column : columns.parts)
            if (!given && hasColumn(s, column)) given = 1;
    }
    return given == 1;
}

QString ubigeoOf(S s, int address) {
    const AddressColumns& columns = addressColumns(address);
    const Cell department = s.addressValue(columns.department);
    const Cell province = s.addressValue(columns.province);
    const Cell district = s.addressValue(columns.district);
    if (department.isNull() || province.isNull() || district.isNull()) return {};
    return digitsCode(department, 2) + digitsCode(province, 2) + digitsCode(district, 2);
}

// The fourteen fields of an address, from the address parts of the record that has them;
// applies: when the address is written (none: always).
void appendAddress(std::vector<Field>& fields, int first, int address,
                   const Field::Condition& applies) {
    const QString prefix = u"Dirección %1 - "_s.arg(address);
    const auto text = [address](const QString& part) {
        return
            [column = partColumn(part, address)](S s) { return plainText(s.addressValue(column)); };
    };
    const auto partGiven = [address](const QString& part) {
        return [column = partColumn(part, address)](S s) { return hasColumn(s, column); };
    };
    const struct {
        QString part, name;
        int width;
        FieldKind kind;
        QString table;
    } parts[] = {
        {u"TIV"_s, u"tipo de vía"_s, 2, K::Code, u"T5"_s},
        {u"NBV"_s, u"nombre de vía"_s, 20, K::Text, {}},
        {u"NUV"_s, u"número"_s, 4, K::Text, {}},
        {u"DTO"_s, u"departamento"_s, 4, K::Text, {}},
        {u"INT"_s, u"interior"_s, 4, K::Text, {}},
        {u"MAN"_s, u"manzana"_s, 4, K::Text, {}},
        {u"LOT"_s, u"lote"_s, 4, K::Text, {}},
        {u"KIL"_s, u"kilómetro"_s, 4, K::Text, {}},
        {u"BLK"_s, u"block"_s, 4, K::Text, {}},
        {u"ETA"_s, u"etapa"_s, 4, K::Text, {}},
        {u"TIZ"_s, u"tipo de zona"_s, 2, K::Code, u"T6"_s},
        {u"NBZ"_s, u"nombre de zona"_s, 20, K::Text, {}},
        {u"REF"_s, u"referencia"_s, 40, K::Text, {}},
    };
    int number = first;
    for (const auto& part : parts) {
        Field field{.number = number++,
                    .name = prefix + part.name,
                    .source = text(part.part),
                    .width = part.width,
                    .kind = part.kind,
                    .table = part.table,
                    .applies = applies};
        if (part.part == u"TIV"_s) {
            // A street or a zone must be named; a street type goes with a street name.
            field.required = [street = partColumn(u"NBV"_s, address),
                              zone = partColumn(u"NBZ"_s, address),
                              zoneType = partColumn(u"TIZ"_s, address)](S s) {
                return hasColumn(s, street) || (!hasColumn(s, zone) && !hasColumn(s, zoneType));
            };
            field.missing = u"Falta el tipo de vía: la dirección necesita una vía o una zona"_s;
        } else if (part.part == u"NBV"_s) {
            field.required = partGiven(u"TIV"_s);
        } else if (part.part == u"TIZ"_s) {
            field.required = partGiven(u"NBZ"_s);
        } else if (part.part == u"NBZ"_s) {
            field.required = partGiven(u"TIZ"_s);
        }
        fields.push_back(std::move(field));
    }
    fields.push_back(
        {.number = number,
         .name = prefix + u"UBIGEO"_s,
         .source = [address](S s) { return ubigeoOf(s, address); },
         .width = 6,
         .kind = K::Code,
         .table = u"T28"_s,
         .applies = applies,
         .required = always,
         .rule =
             [address](S s, const QString&) {
                 const Cell country = s.addressValue(addressColumns(address).country);
                 if (!country.isNull() && country.toInt() != 604)
                     return u"La dirección está fuera del Perú (país %1): el registro solo "
                            u"admite direcciones del Perú"_s.arg(country.toInt());
                 return QString();
             },
         .missing = u"Falta el departamento, la provincia o el distrito de la dirección"_s});
}

bool ofCategory(S s, std::initializer_list<Category> categories) {
    return std::find(categories.begin(), categories.end(), s.category()) != categories.end();
}

// A field the layout marks "No aplica a los TT ..." for these worker types.
Field::Condition notForTypes(std::initializer_list<int> types) {
    return [excluded = QList<int>(types)](S s) { return !excluded.contains(s.workerType()); };
}

// Phone and e-mail are asked of everyone registered since 1 March 2018: the registration is
// taken as made when the relation started, as the employer must register the worker that day.
bool registeredSince2018(S s) {
    const QDate start = relationOf(s).start;
    return start.isValid() && start >= QDate(2018, 3, 1);
}

int yearsOn(const QDate& birth, const QDate& day) {
    int years = day.year() - birth.year();
    if (day.month() < birth.month() || (day.month() == birth.month() && day.day() < birth.day()))
        --years;
    return years;
}

Structure personalData() {
    Structure s{.number = 4, .title = u"Datos personales"_s, .extension = u".ide"_s};
    s.fields = personFields(1, kWorker);
    const auto employee = [](const ColumnName& column) {
        return [column](S s) { return plainText(s.employee(column)); };
    };
    const std::vector<Field> own{
        {.number = 9,
         .name = u"Nacionalidad"_s,
         .source =
             [](S s) { return s.documentType() == u"01"_s ? s.settings->nationality : QString(); },
         .width = 4,
         .kind = K::Digits,
         .required = [](S s) { return s.documentType() == u"04"_s || s.documentType() == u"07"_s; },
         .missing = u"Falta la nacionalidad, obligatoria con carné de extranjería o pasaporte: "
                    u"el módulo solo la conoce para quien tiene DNI"_s},
        {.number = 10, .name = u"Código de larga distancia"_s, .source = nothing(), .width = 3},
        {.number = 11,
         .name = u"Teléfono"_s,
         .source = employee(columns::TEL_EMPL),
         .width = 9,
         .kind = K::Digits,
         .required = registeredSince2018,
         .missing = u"Falta el teléfono, obligatorio para quien está registrado desde el "
                    u"01/03/2018 (la relación empezó desde entonces)"_s},
        {.number = 12,
         .name = u"Correo electrónico"_s,
         .source = employee(columns::EMA_EMPL),
         .width = 50,
         .kind = K::Email,
         .required = registeredSince2018,
         .missing = u"Falta el correo electrónico, obligatorio para quien está registrado desde "
                    u"el 01/03/2018 (la relación empezó desde entonces)"_s},
    };
    s.fields.insert(s.fields.end(), own.begin(), own.end());
    appendAddress(s.fields, 13, 1, {});
    appendAddress(s.fields, 27, 2, [](S s) { return addressGiven(s, 2); });
    s.fields.push_back(
        {.number = 41,
         .name = u"Dirección para el centro asistencial de EsSalud"_s,
         .source = worker(u"DIR_RSUN"_s),
         .width = 1,
         .kind = K::Code,
         .table = u"DIRECCION"_s,
         .applies =
             [](S s) { return addressGiven(s, 1) && addressGiven(s, 2) && insuredByEssalud(s); },
         .required = always});
    return s;
}

Field flagField(int number, const QString& name, const QString& column) {
    return {.number = number,
            .name = name,
            .source = workerFlag(column),
            .width = 1,
            .kind = K::Code,
            .table = u"SINO"_s,
            .required = always};
}

Field codeField(int number, const QString& name, const QString& column, int width,
                const QString& table) {
    return {.number = number,
            .name = name,
            .source = workerCode(column, width),
            .width = width,
            .kind = K::Code,
            .table = table,
            .required = always};
}

Field disabilityField(int number) {
    return {.number = number,
            .name = u"Discapacidad"_s,
            .source = [](S s) { return s.settings->disability; },
            .width = 1,
            .kind = K::Code,
            .table = u"SINO"_s,
            .required = always};
}

Field occupationField(int number) {
    return {.number = number,
            .name = u"Ocupación"_s,
            .source = worker(u"OCU_PACI"_s),
            .width = 6,
            .kind = K::Code,
            .table = u"T10"_s,
            .required = always};
}

// Narrows when a field applies: both its own condition, if any, and this one must hold.
Field onlyWhen(Field field, Field::Condition condition) {
    if (field.applies)
        condition = [own = field.applies, condition](S s) { return own(s) && condition(s); };
    field.applies = std::move(condition);
    return field;
}

Field notFor(Field field, std::initializer_list<int> types) {
    return onlyWhen(std::move(field), notForTypes(types));
}

// Worker types outside an employment relation of their own: the SENATI apprentice (23), the
// independent artisanal fisher (66) and the microenterprise's owner (71); most "No aplica"
// notes of structure 5 name them, and its footnote "(1)" adds the cooperative's member (73).
constexpr std::initializer_list<int> kNotEmployedTypes{23, 66, 71};
constexpr std::initializer_list<int> kFootnoteTypes{23, 66, 71, 73};

Structure workerData() {
    Structure s{.number = 5, .title = u"Datos del trabajador"_s, .extension = u".tra"_s};
    s.fields = identity(u"T3_RELACION"_s);
    const std::vector<Field> own{
        notFor(codeField(4, u"Régimen laboral"_s, u"REG_LABO"_s, 2, u"T33"_s), kFootnoteTypes),
        notFor(codeField(5, u"Nivel educativo"_s, u"NIV_EDUC"_s, 2, u"T9"_s), kNotEmployedTypes),
        notFor(occupationField(6), kNotEmployedTypes),
        notFor(disabilityField(7), {66}),
        {.number = 8,
         .name = u"CUSPP"_s,
         .source = worker(u"NUM_CUSS"_s),
         .width = 12,
         .applies = inPrivatePensionSystem,
         .required = always,
         .missing = u"Falta el CUSPP, obligatorio en el sistema privado de pensiones"_s},
        notFor(codeField(9, u"SCTR pensión"_s, u"SCT_PENS"_s, 1, u"SCTR_PENSION"_s), {88, 98}),
        notFor(codeField(10, u"Tipo de contrato"_s, u"TIP_CONT"_s, 2, u"T12"_s), kFootnoteTypes),
        notFor(flagField(11, u"Régimen alternativo"_s, u"REG_ALTE"_s), kNotEmployedTypes),
        notFor(flagField(12, u"Jornada máxima"_s, u"JOR_MAXI"_s), kNotEmployedTypes),
        notFor(flagField(13, u"Horario nocturno"_s, u"HOR_NOCT"_s), kNotEmployedTypes),
        notFor(flagField(14, u"Sindicalizado"_s, u"SIN_DICA"_s), kFootnoteTypes),
        notFor(codeField(15, u"Periodicidad de la remuneración"_s, u"PER_REMU"_s, 1, u"T13"_s),
               kFootnoteTypes),
        {.number = 16, .name = u"Remuneración básica inicial"_s, .source = nothing(), .width = 10},
        codeField(17, u"Situación del trabajador"_s, u"SIT_TRAB"_s, 1, u"T15"_s),
        notFor(flagField(18, u"Renta de quinta categoría exonerada"_s, u"QUI_EXON"_s),
               {23, 66, 67, 71}),
        notFor(codeField(19, u"Situación especial"_s, u"SIT_ESPT"_s, 1, u"T35"_s),
               kNotEmployedTypes),
        notFor(codeField(20, u"Tipo de pago"_s, u"TIP_PAGO"_s, 1, u"T16"_s), kFootnoteTypes),
        notFor(codeField(21, u"Categoría ocupacional"_s, u"CAT_OCEM"_s, 2, u"T24"_s),
               {19, 20, 21, 23, 66, 71, 88, 89, 90, 91, 98}),
        notFor(codeField(22, u"Convenio para evitar la doble tributación"_s, u"CON_DOTR"_s, 1,
                         u"T25"_s),
               {23, 66, 67, 71}),
        {.number = 23,
         .name = u"RUC (trabajador CAS)"_s,
         .source = worker(u"RUC_TIPO"_s),
         .width = 11,
         .kind = K::Ruc,
         .applies = isCas,
         .required = always,
         .missing = u"Falta el RUC, obligatorio para el tipo de trabajador 67 (CAS)"_s},
    };
    s.fields.insert(s.fields.end(), own.begin(), own.end());
    s.holds = [](S s) { return s.category() == Category::Worker; };
    return s;
}

Field onlyForWomen(Field field) {
    return onlyWhen(std::move(field), [](S s) {
        return s.employee(columns::SEX_EMPL).toString().toUpper() == u"F"_s;
    });
}

// The graduates' civil service (SECIGRA, modality 10) gives only the modality, the education
// level and the identity.
Field notForSecigra(Field field) {
    return onlyWhen(std::move(field),
                    [](S s) { return !s.worker_(columns::TIP_MOFO).equals("10"_L1); });
}

Structure traineeData() {
    Structure s{.number = 9, .title = u"Personal en formación"_s, .extension = u".pfl"_s};
    s.fields = identity();
    const std::vector<Field> own{
        codeField(4, u"Modalidad formativa"_s, u"TIP_MOFO"_s, 2, u"T18"_s),
        notForSecigra(codeField(5, u"Seguro médico"_s, u"SEG_PRIV"_s, 1, u"SEGURO"_s)),
        codeField(6, u"Nivel educativo"_s, u"NIV_EDUC"_s, 2, u"T9"_s),
        notForSecigra(occupationField(7)),
        notForSecigra(
            onlyForWomen(flagField(8, u"Madre con responsabilidad familiar"_s, u"MAD_RESF"_s))),
        notForSecigra(disabilityField(9)),
        notForSecigra({.number = 10,
                       .name = u"Tipo de centro de formación"_s,
                       .source =
                           [](S s) {
                               // Held as "01" to "04"; the registry takes the digit.
                               const QString type = s.worker_(columns::TIP_CEFO).toString();
                               return type.size() == 2 && type.startsWith(u'0') ? type.mid(1)
                                                                                : type;
                           },
                       .width = 1,
                       .kind = K::Code,
                       .table = u"CENTRO"_s,
                       .required = always}),
        notForSecigra(flagField(11, u"Horario nocturno"_s, u"HOR_NOCT"_s)),
    };
    s.fields.insert(s.fields.end(), own.begin(), own.end());
    s.holds = [](S s) { return s.category() == Category::Trainee; };
    return s;
}

Structure thirdPartyData() {
    Structure s{.number = 10, .title = u"Personal de terceros"_s, .extension = u".ter"_s};
    s.fields = identity(u"T3_RELACION"_s);
    s.fields.push_back({.number = 4,
                        .name = u"RUC del empleador que destaca o desplaza"_s,
                        .source = worker(u"RUC_DERE"_s),
                        .width = 11,
                        .kind = K::Ruc,
                        .required = always});
    s.fields.push_back(
        codeField(5, u"SCTR pensión"_s, u"SCT_PENS"_s, 1, u"SCTR_PENSION_TERCEROS"_s));
    s.holds = [](S s) { return s.category() == Category::ThirdParty; };
    return s;
}

bool postedOut(S s) { return s.worker_(columns::DES_DEEN).equals("S"_L1); }

Structure establishments() {
    Structure s{.number = 17, .title = u"Establecimientos"_s, .extension = u".est"_s};
    s.fields = identity();
    s.fields.push_back({.number = 4,
                        .name = u"RUC del empleador del establecimiento"_s,
                        .source =
                            [](S s) {
                                return postedOut(s) ? plainText(s.worker_(columns::RUC_DEDE))
                                                    : s.data->ruc;
                            },
                        .width = 11,
                        .kind = K::Ruc,
                        .required = always});
    s.fields.push_back({.number = 5,
                        .name = u"Código del establecimiento"_s,
                        .source =
                            [](S s) {
                                return postedOut(s) ? s.worker_(columns::CES_DEDE).toString()
                                                    : s.settings->ownEstablishment;
                            },
                        .width = 4,
                        .kind = K::Digits,
                        .required = always});
    s.holds = [](S s) { return s.category() == Category::Worker; };
    return s;
}

// Where a trainee is trained and where third-party staff are posted: an establishment of
// ours.
Structure trainingAndPostingPlaces() {
    Structure s{
        .number = 23, .title = u"Lugar de formación o de destaque"_s, .extension = u".lug"_s};
    s.fields = identity();
    s.fields.push_back({.number = 4,
                        .name = u"Categoría"_s,
                        .source = [](S s) { return digitText(int(s.category())); },
                        .width = 1,
                        .kind = K::Code,
                        .table = u"CATEGORIA_LUGAR"_s,
                        .required = always});
    s.fields.push_back({.number = 5,
                        .name = u"Código del establecimiento propio"_s,
                        .source =
                            [](S s) {
                                const QString own = s.worker_(columns::CES_DEDE).toString();
                                return own.isEmpty() ? s.settings->ownEstablishment : own;
                            },
                        .width = 4,
                        .kind = K::Digits,
                        .required = always});
    s.holds = [](S s) { return ofCategory(s, {Category::Trainee, Category::ThirdParty}); };
    return s;
}

QString periodTable(S s) {
    switch (s.period->type) {
        case 1:
            return u"T17"_s;
        case 2:
            return u"T8"_s;
        case 3:
            return u"T32"_s;
        case 4:
            return u"T11"_s;
        default:
            return u"SCTR_SALUD"_s;
    }
}

QString contractNumber(S s, int row) {
    return s.data->workers.cell(row, columns::NRO_CONT).toString();
}

bool overlap(const Period& a, const Period& b) {
    const auto before = [](const Period& first, const Period& second) {
        return first.end.isValid() && second.start.isValid() && first.end < second.start;
    };
    return !before(a, b) && !before(b, a);
}

// The relation's start against the person's birth and the person's other relations.
QString relationProblem(S s, const QString&) {
    if (s.period->type != 1) return {};
    const QDate birth = s.employee(columns::FEC_NACI).toDate();
    if (birth.isValid() && s.period->start < birth)
        return u"La relación empieza antes del nacimiento (%1)"_s.arg(dateText(birth));
    if (!s.records) return {};
    for (int row : *s.records) {
        if (row == s.worker) continue;
        Subject other = s;
        other.worker = row;
        const Period theirs = relationOf(other);
        if (overlap(*s.period, theirs))
            return u"Se superpone con el contrato %1 (%2 a %3): una persona no tiene dos "
                   u"relaciones a la vez con el empleador"_s.arg(
                       contractNumber(s, row), dateText(theirs.start),
                       theirs.end.isValid() ? dateText(theirs.end) : u"hoy"_s);
    }
    return {};
}

QString relationWarning(S s, const QString&) {
    if (s.period->type != 1) return {};
    const QDate birth = s.employee(columns::FEC_NACI).toDate();
    if (!birth.isValid() || !s.period->start.isValid()) return {};
    const int age = yearsOn(birth, s.period->start);
    return age < 14 ? u"Tiene %1 años al empezar la relación"_s.arg(age) : QString();
}

bool withEps(S s) {
    return s.period->type == 3 && (s.period->code == u"01"_s || s.period->code == u"03"_s);
}

Structure periods() {
    Structure s{.number = 11, .title = u"Periodos"_s, .extension = u".per"_s};
    s.fields = identity(u"T3_RELACION"_s);
    const std::vector<Field> own{
        {.number = 4,
         .name = u"Categoría"_s,
         .source = [](S s) { return digitText(int(s.category())); },
         .width = 1,
         .kind = K::Code,
         .table = u"CATEGORIA"_s,
         .required = always},
        {.number = 5,
         .name = u"Tipo de registro"_s,
         .source = [](S s) { return digitText(s.period->type); },
         .width = 1,
         .kind = K::Code,
         .table = u"REGISTRO"_s,
         .required = always},
        {.number = 6,
         .name = u"Fecha de inicio"_s,
         .source = [](S s) { return dateText(s.period->start); },
         .width = 10,
         .kind = K::Date,
         .required = always,
         .rule = relationProblem,
         .warning = relationWarning,
         .missing = u"Falta la fecha de inicio: el contrato no tiene fecha de ingreso"_s},
        {.number = 7,
         .name = u"Fecha de fin"_s,
         .source = [](S s) { return dateText(s.period->end); },
         .width = 10,
         .kind = K::Date,
         .rule =
             [](S s, const QString&) {
                 return s.period->start.isValid() && s.period->end < s.period->start
                            ? u"El periodo termina antes de empezar (%1): revise las fechas de "
                              u"novedad del histórico"_s.arg(dateText(s.period->start))
                            : QString();
             }},
        {.number = 8,
         .name = u"Motivo de fin o código del periodo"_s,
         .source = [](S s) { return s.period->code; },
         .width = 2,
         .kind = K::Code,
         .applies = [](S s) { return s.period->type != 1 || s.period->end.isValid(); },
         .required = always,
         .tableFor = periodTable,
         .missing = u"Falta el motivo de fin del periodo (tabla 17): el contrato no lo guarda, y "
                    u"un periodo cerrado no se envía sin él"_s},
        {.number = 9,
         .name = u"EPS o servicios propios"_s,
         .source = [](S s) { return digitsCode(s.worker_(columns::EPS_CODI), 1); },
         .width = 1,
         .kind = K::Code,
         .table = u"T14"_s,
         .applies = withEps,
         .required = always,
         .missing = u"Falta la EPS, obligatoria con los regímenes de salud 01 y 03"_s},
    };
    s.fields.insert(s.fields.end(), own.begin(), own.end());
    s.lines = Structure::Lines::Periods;
    return s;
}

// Addresses of a dependant go to the registry only for a minor with DNI (the others' come
// from RENIEC); the module holds no other document for dependants.
bool dependantsAddressApplies(S s) {
    // Asked by every field of both addresses: worked out once for the dependant.
    Subject::Known& known = s.known;
    if (known.minorFor != s.dependant) {
        const QDate birth = s.family(columns::FEC_NACI).toDate();
        known.minor = birth.isValid() && birth.addYears(18) > s.settings->fileDate;
        known.minorFor = s.dependant;
    }
    return known.minor;
}

const QString kNoProof =
    u"Falta el documento que acredita el vínculo, obligatorio para la concubina (03) y el hijo "
    u"mayor incapacitado (06): el módulo no lo guarda"_s;

bool linkNeedsProof(S s) {
    const QString link = s.family(columns::PAR_FAMI).toString();
    return link == u"03"_s || link == u"06"_s;
}

// A child (05 under 18 on the file's date, 06 an incapacitated child of 18 or more) is born
// after the worker.
QString linkProblem(S s, const QString& link) {
    if (link != u"05"_s && link != u"06"_s) return {};
    const QDate birth = s.family(columns::FEC_NACI).toDate();
    if (!birth.isValid()) return {};
    const QDate workers = s.employee(columns::FEC_NACI).toDate();
    if (workers.isValid() && birth <= workers)
        return u"El hijo nace el %1, no después del trabajador (%2)"_s.arg(dateText(birth),
                                                                           dateText(workers));
    const int age = yearsOn(birth, s.settings->fileDate);
    if (link == u"05"_s && age >= 18)
        return u"Tiene %1 años el %2: el vínculo 05 es de un hijo menor de edad"_s.arg(age).arg(
            dateText(s.settings->fileDate));
    if (link == u"06"_s && age < 18)
        return u"Tiene %1 años el %2: el vínculo 06 es de un hijo mayor de edad incapacitado"_s
            .arg(age)
            .arg(dateText(s.settings->fileDate));
    return {};
}

Structure dependantsRegistration() {
    Structure s{
        .number = 13, .title = u"Derechohabientes (altas)"_s, .file = u"RD_%1_%2_ALTA.TXT"_s};
    const auto family = [](const ColumnName& column) {
        return [column](S s) { return plainText(s.family(column)); };
    };
    s.fields = identity(u"T3_DERECHOHABIENTES"_s);
    s.fields.pop_back();  // the worker's issuing country is not asked for
    for (Field& field : s.fields) field.name += u" del trabajador"_s;
    const std::vector<Field> person = personFields(3, kDependant);
    s.fields.insert(s.fields.end(), person.begin(), person.end());
    const std::vector<Field> own{
        {.number = 11,
         .name = u"Vínculo familiar"_s,
         .source = family(columns::PAR_FAMI),
         .width = 2,
         .kind = K::Code,
         .table = u"T19"_s,
         .required = always,
         .rule = linkProblem},
        {.number = 12,
         .name = u"Documento que acredita el vínculo"_s,
         .source = nothing(),
         .width = 2,
         .applies = linkNeedsProof,
         .required = always,
         .missing = kNoProof},
        {.number = 13,
         .name = u"Número del documento que acredita el vínculo"_s,
         .source = nothing(),
         .width = 20,
         .applies = linkNeedsProof,
         .required = always,
         .missing = kNoProof},
        {.number = 14,
         .name = u"Mes de concepción"_s,
         .source =
             [](S s) {
                 const QDate conception = s.family(columns::FEC_CONC).toDate();
                 return conception.isValid() ? conception.toString(u"MMyyyy"_s) : QString();
             },
         .width = 6,
         .kind = K::Digits,
         .applies = [](S s) { return s.family(columns::PAR_FAMI).equals("04"_L1); },
         .required = always,
         .warning =
             [](S s, const QString&) {
                 const QDate conception = s.family(columns::FEC_CONC).toDate();
                 return conception < s.settings->fileDate.addMonths(-10)
                            ? u"El mes de concepción es de hace más de diez meses"_s
                            : QString();
             },
         .missing = u"Falta el mes de concepción, obligatorio para la gestante"_s},
    };
    s.fields.insert(s.fields.end(), own.begin(), own.end());
    appendAddress(s.fields, 15, 1, dependantsAddressApplies);
    appendAddress(s.fields, 29, 2,
                  [](S s) { return dependantsAddressApplies(s) && addressGiven(s, 2); });
    s.fields.push_back({.number = 43,
                        .name = u"Dirección para el centro asistencial de EsSalud"_s,
                        .source = [](S s) { return plainText(s.dependant_(columns::DIR_RSUN)); },
                        .width = 1,
                        .kind = K::Code,
                        .table = u"DIRECCION"_s,
                        .applies =
                            [](S s) {
                                return dependantsAddressApplies(s) && addressGiven(s, 1) &&
                                       addressGiven(s, 2);
                            },
                        .required = always});
    s.fields.push_back(
        {.number = 44, .name = u"Código de larga distancia"_s, .source = nothing(), .width = 2});
    s.fields.push_back({.number = 45, .name = u"Teléfono"_s, .source = nothing(), .width = 10});
    s.fields.push_back(
        {.number = 46, .name = u"Correo electrónico"_s, .source = nothing(), .width = 50});
    s.lines = Structure::Lines::Dependants;
    return s;
}

}  // namespace

QString Structure::fileName(const QString& ruc, const QDate& fileDate) const {
    if (file.isEmpty()) return u"RP_%1%2"_s.arg(ruc, extension);
    return file.arg(ruc, fileDate.toString(u"ddMMyyyy"_s));
}

QString Structure::label() const {
    return extension.isEmpty() ? QString::number(number) : u"%1 (%2)"_s.arg(number).arg(extension);
}

const std::vector<Structure>& structures() {
    static const std::vector<Structure> registry = [] {
        std::vector<Structure> all{personalData(),
                                   workerData(),
                                   traineeData(),
                                   thirdPartyData(),
                                   periods(),
                                   establishments(),
                                   trainingAndPostingPlaces(),
                                   dependantsRegistration()};
        int ordinal = 0;
        for (Structure& s : all)
            for (Field& field : s.fields) field.ordinal = ordinal++;
        return all;
    }();
    return registry;
}

const Structure& structure(int number) {
    for (const Structure& s : structures())
        if (s.number == number) return s;
    throw TRegistroError(u"La estructura %1 no es una de las que se exportan"_s.arg(number));
}

const QList<int>& allStructures() {
    static const QList<int> numbers = [] {
        QList<int> all;
        for (const Structure& s : structures()) all.append(s.number);
        return all;
    }();
    return numbers;
}

QString structureList() {
    QList<int> numbers = allStructures();
    std::sort(numbers.begin(), numbers.end());
    QStringList texts;
    for (int number : numbers) texts.append(QString::number(number));
    const QString last = texts.takeLast();
    return texts.join(u", "_s) + u" y "_s + last;
}

Period relationOf(const Subject& worker) {
    Subject::Known& known = worker.known;
    if (known.relationFor == worker.worker) return known.relation;
    if (worker.category() == Category::ThirdParty) {
        known.relation = {1,
                          worker.worker_(columns::FIN_DERE).toDate(),
                          worker.worker_(columns::FFI_DERE).toDate(),
                          {}};
    } else {
        const ExportData& data = *worker.data;
        const int contract = data.contractOf(worker.worker);
        known.relation = {1,
                          data.contracts.cell(contract, columns::FEC_INGR).toDate(),
                          data.contracts.cell(contract, columns::FEC_RETI).toDate(),
                          {}};
    }
    known.relationFor = worker.worker;
    return known.relation;
}

std::vector<Period> periodsOf(const Subject& worker) {
    const ExportData& data = *worker.data;
    const Category category = worker.category();
    std::vector<Period> periods;
    periods.reserve(8);  // the relation's and, mostly, one of each tracked parameter
    periods.push_back(relationOf(worker));
    const QDate start = periods.front().start;
    const QDate end = periods.front().end;

    struct Tracked {
        int change;  // IDE_CAMP of the history
        int type;    // register type of the period
        const ColumnName* column;
        int width;
    };
    static const std::vector<Tracked> ofWorkers{{1, 2, &columns::TIP_TRAB, 2},
                                                {3, 3, &columns::REG_ASES, 2},
                                                {2, 4, &columns::REG_PENS, 2},
                                                {4, 5, &columns::SCT_SALU, 1}};
    static const std::vector<Tracked> ofThirdParties{{4, 5, &columns::SCT_SALU, 1}};
    static const std::vector<Tracked> none;
    const std::vector<Tracked>& tracked = category == Category::Worker       ? ofWorkers
                                          : category == Category::ThirdParty ? ofThirdParties
                                                                             : none;
    const QVector<int> history = data.historyOf(worker.worker);
    const int change = data.history.column(columns::IDE_CAMP);
    const int novelty = data.history.column(columns::FEC_NOVE);
    const int previous = data.history.column(columns::VAL_PARA);
    for (const Tracked& parameter : tracked) {
        // SCTR health "0" is no cover: no period.
        const auto add = [&](const QDate& from, const QDate& to, const QString& code) {
            if (parameter.type == 5 && (code.isEmpty() || code == u"0"_s)) return;
            periods.push_back({parameter.type, from, to, code});
        };
        QDate from = start;
        for (int row : history) {
            if (data.history.cell(row, change).toInt() != parameter.change) continue;
            const QDate date = data.history.cell(row, novelty).toDate();
            add(from, date.addDays(-1),
                digitsCode(data.history.cell(row, previous), parameter.width));
            from = date;
        }
        add(from, end, digitsCode(worker.worker_(*parameter.column), parameter.width));
    }
    return periods;
}

}  // namespace tregistro
