#include "XlsxExportSink.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QDateTime>
#include <QFile>
#include <QLocale>

#include "FrameworkError.h"

using namespace Qt::StringLiterals;

namespace framework {
namespace {

constexpr int headerStyle = 1;
constexpr int dateStyle = 2;
constexpr int dateTimeStyle = 3;

// Text for XML content: the five special characters escaped, characters XML 1.0 cannot
// carry left out.
QByteArray xmlText(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') continue;
        if (u == 0xFFFE || u == 0xFFFF) continue;
        switch (u) {
            case u'&':
                escaped += u"&amp;"_s;
                break;
            case u'<':
                escaped += u"&lt;"_s;
                break;
            case u'>':
                escaped += u"&gt;"_s;
                break;
            case u'"':
                escaped += u"&quot;"_s;
                break;
            case u'\'':
                escaped += u"&apos;"_s;
                break;
            default:
                escaped += c;
        }
    }
    return escaped.toUtf8();
}

// Days since 30 December 1899, the fraction the time of day.
double serialDate(const QDateTime& moment) {
    static const QDate epoch(1899, 12, 30);
    return static_cast<double>(epoch.daysTo(moment.date())) +
           moment.time().msecsSinceStartOfDay() / 86400000.0;
}

QByteArray number(double value) {
    return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest).toUtf8();
}

const char* contentTypesHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";

const char* rootRelationships =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";

const char* styles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"dd/mm/yyyy hh:mm\"/></numFmts>"
    "<fonts count=\"2\"><font><sz val=\"10\"/><name val=\"Arial\"/></font>"
    "<font><b/><sz val=\"10\"/><name val=\"Arial\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
    "borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"4\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
    "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
    "applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"165\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
    "applyNumberFormat=\"1\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";

}  // namespace

XlsxExportSink::XlsxExportSink(QString path)
    : m_path(std::move(path)), m_partPath(m_path + u".part"_s) {
    m_zip = std::make_unique<QuaZip>(m_partPath);
    if (!m_zip->open(QuaZip::mdCreate))
        throw FrameworkError(
            u"No se pudo crear el archivo %1 (error %2)"_s.arg(m_path).arg(m_zip->getZipError()));
    m_entry = std::make_unique<QuaZipFile>(m_zip.get());
}

XlsxExportSink::~XlsxExportSink() {
    if (m_committed) return;
    if (m_entry->isOpen()) m_entry->close();
    m_entry.reset();
    m_zip->close();
    QFile::remove(m_partPath);
}

QString XlsxExportSink::columnName(int index) {
    QString name;
    for (int n = index + 1; n > 0; n = (n - 1) / 26) name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

QString XlsxExportSink::sheetName(const QString& caption, const QStringList& taken) {
    QString base = caption.trimmed();
    for (QChar& c : base)
        if (QStringView(u"[]:*?/\\").contains(c) || c < u' ') c = u'_';
    if (base.isEmpty()) base = u"Hoja"_s;
    base.truncate(31);
    QString name = base;
    for (int n = 2; taken.contains(name, Qt::CaseInsensitive); ++n) {
        const QString suffix = u" (%1)"_s.arg(n);
        name = base.left(31 - suffix.size()) + suffix;
    }
    return name;
}

void XlsxExportSink::openEntry(const QString& name) {
    if (!m_entry->open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
        throw FrameworkError(u"No se pudo escribir en el archivo %1 (error %2)"_s.arg(m_path).arg(
            m_entry->getZipError()));
}

void XlsxExportSink::write(const QByteArray& bytes) {
    if (m_entry->write(bytes) != bytes.size())
        throw FrameworkError(
            u"No se pudo escribir en el archivo %1: %2"_s.arg(m_path, m_entry->errorString()));
}

void XlsxExportSink::closeEntry() {
    m_entry->close();
    if (m_entry->getZipError() != ZIP_OK)
        throw FrameworkError(u"No se pudo escribir en el archivo %1 (error %2)"_s.arg(m_path).arg(
            m_entry->getZipError()));
}

void XlsxExportSink::writeEntry(const QString& name, const QByteArray& content) {
    openEntry(name);
    write(content);
    closeEntry();
}

void XlsxExportSink::beginTable(const QString& caption, const QStringList& headers) {
    m_sheets.append(sheetName(caption, m_sheets));
    openEntry(u"xl/worksheets/sheet%1.xml"_s.arg(m_sheets.size()));
    m_rowNumber = 0;
    m_columnCount = static_cast<int>(headers.size());
    QByteArray head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" "
        "state=\"frozen\"/>"
        "</sheetView></sheetViews><sheetFormatPr defaultRowHeight=\"12.75\"/>";
    if (!headers.isEmpty()) {
        head += "<cols>";
        for (int i = 0; i < m_columnCount; ++i) {
            const int width = std::clamp(static_cast<int>(headers.at(i).size()) + 4, 10, 40);
            head += "<col min=\"" + QByteArray::number(i + 1) + "\" max=\"" +
                    QByteArray::number(i + 1) + "\" width=\"" + QByteArray::number(width) +
                    "\" customWidth=\"1\"/>";
        }
        head += "</cols>";
    }
    head += "<sheetData>";
    write(head);
    QVector<QVariant> cells(headers.begin(), headers.end());
    writeRow(cells, true);
}

void XlsxExportSink::writeRow(const QVector<QVariant>& cells, bool header) {
    ++m_rowNumber;
    const QByteArray row = QByteArray::number(m_rowNumber);
    QByteArray xml = "<row r=\"" + row + "\">";
    for (int i = 0; i < cells.size(); ++i) {
        const QVariant& value = cells.at(i);
        if (value.isNull()) continue;
        const QByteArray ref = columnName(i).toLatin1() + row;
        switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Double:
                xml += "<c r=\"" + ref + "\"><v>" + number(value.toDouble()) + "</v></c>";
                break;
            case QMetaType::QDateTime: {
                const QDateTime moment = value.toDateTime();
                const int style = moment.time() == QTime(0, 0) ? dateStyle : dateTimeStyle;
                xml += "<c r=\"" + ref + "\" s=\"" + QByteArray::number(style) + "\"><v>" +
                       number(serialDate(moment)) + "</v></c>";
                break;
            }
            default: {
                const QString text = value.toString();
                xml += "<c r=\"" + ref + "\" t=\"inlineStr\"";
                if (header) xml += " s=\"" + QByteArray::number(headerStyle) + "\"";
                xml += "><is><t xml:space=\"preserve\">" + xmlText(text) + "</t></is></c>";
            }
        }
    }
    xml += "</row>";
    write(xml);
}

void XlsxExportSink::addRow(const QVector<QVariant>& cells) { writeRow(cells, false); }

void XlsxExportSink::endTable() {
    QByteArray tail = "</sheetData>";
    if (m_columnCount > 0)
        tail += "<autoFilter ref=\"A1:" + columnName(m_columnCount - 1).toLatin1() +
                QByteArray::number(m_rowNumber) + "\"/>";
    tail += "</worksheet>";
    write(tail);
    closeEntry();
}

void XlsxExportSink::commit() {
    QByteArray types = contentTypesHead;
    QByteArray workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    QByteArray relationships =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (int i = 0; i < m_sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        types += "<Override PartName=\"/xl/worksheets/sheet" + n +
                 ".xml\" "
                 "ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        workbook += "<sheet name=\"" + xmlText(m_sheets.at(i)) + "\" sheetId=\"" + n +
                    "\" r:id=\"rId" + n + "\"/>";
        relationships += "<Relationship Id=\"rId" + n +
                         "\" "
                         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                         "relationships/worksheet\" "
                         "Target=\"worksheets/sheet" +
                         n + ".xml\"/>";
    }
    const QByteArray stylesId = QByteArray::number(m_sheets.size() + 1);
    relationships +=
        "<Relationship Id=\"rId" + stylesId +
        "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/></Relationships>";
    types += "</Types>";
    workbook += "</sheets></workbook>";

    writeEntry(u"[Content_Types].xml"_s, types);
    writeEntry(u"_rels/.rels"_s, rootRelationships);
    writeEntry(u"xl/workbook.xml"_s, workbook);
    writeEntry(u"xl/_rels/workbook.xml.rels"_s, relationships);
    writeEntry(u"xl/styles.xml"_s, styles);
    m_zip->close();
    if (m_zip->getZipError() != ZIP_OK)
        throw FrameworkError(
            u"No se pudo cerrar el archivo %1 (error %2)"_s.arg(m_path).arg(m_zip->getZipError()));
    if (QFile::exists(m_path) && !QFile::remove(m_path))
        throw FrameworkError(u"No se pudo reemplazar el archivo %1"_s.arg(m_path));
    if (!QFile::rename(m_partPath, m_path))
        throw FrameworkError(u"No se pudo guardar el archivo %1"_s.arg(m_path));
    m_committed = true;
}

}  // namespace framework
