#include "WorkbookReader.h"

#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

const char* script = R"(
import json, sys, zipfile
import xml.etree.ElementTree as ET
M = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
R = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}'
archive = zipfile.ZipFile(sys.argv[1])
bad = archive.testzip()
if bad is not None:
    sys.exit('damaged entry ' + bad)
types = ET.fromstring(archive.read('[Content_Types].xml'))
overrides = {o.get('PartName') for o in types}
ET.fromstring(archive.read('_rels/.rels'))
ET.fromstring(archive.read('xl/styles.xml'))
workbook = ET.fromstring(archive.read('xl/workbook.xml'))
targets = {r.get('Id'): r.get('Target') for r in ET.fromstring(archive.read('xl/_rels/workbook.xml.rels'))}
sheets = []
for sheet in workbook.find(M + 'sheets'):
    part = 'xl/' + targets[sheet.get(R + 'id')]
    if '/' + part not in overrides:
        sys.exit('no content type for ' + part)
    rows = []
    for row in ET.fromstring(archive.read(part)).find(M + 'sheetData'):
        cells = []
        for cell in row:
            entry = {'ref': cell.get('r'), 'style': int(cell.get('s', '0'))}
            if cell.get('t') == 'inlineStr':
                entry['text'] = ''.join(t.text or '' for t in cell.iter(M + 't'))
            else:
                entry['number'] = float(cell.find(M + 'v').text)
            cells.append(entry)
        rows.append(cells)
    sheets.append({'name': sheet.get('name'), 'rows': rows})
print(json.dumps(sheets))
)";

}  // namespace

QJsonArray readWorkbook(const QString& path) {
    const QString python = QStandardPaths::findExecutable(u"python3"_s);
    if (python.isEmpty()) throw std::runtime_error("python3 is needed to read the workbook back");
    QProcess process;
    process.start(python, {u"-c"_s, QString::fromUtf8(script), path});
    if (!process.waitForFinished(60000)) throw std::runtime_error("python3 did not finish");
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(process.readAllStandardError().toStdString());
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array();
}
