#include "TVInfoAyuda.h"

#include <QLabel>
#include <QMouseEvent>
#include <QProcess>

#include "WidgetError.h"

using namespace Qt::StringLiterals;

namespace kit {

namespace {

QStringList splitNames(const QString& text) {
    QStringList names = text.split(u';', Qt::SkipEmptyParts);
    for (QString& name : names) name = name.trimmed();
    names.removeAll(QString());
    return names;
}

}  // namespace

TVInfoAyuda::TVInfoAyuda(QObject* parent) : QObject(parent), m_link(this) {}

void TVInfoAyuda::CrearLlavesInformacion(const QString& key, const QString& fields, QLabel* label) {
    if (!label) return;
    m_llaves.insert(label, {splitNames(key), splitNames(fields)});
    watch(label);
}

void TVInfoAyuda::AsignarEventosMouseDown(const QList<QLabel*>& labels, const QVariantList& paths) {
    for (qsizetype i = 0; i < labels.size(); ++i) {
        QLabel* label = labels.at(i);
        if (!label) continue;
        unlink(label);
        const QString path = i < paths.size() ? paths.at(i).toString().trimmed() : QString();
        if (path.isEmpty()) continue;
        m_links.insert(label, {label, path});
        label->installEventFilter(this);
        label->setCursor(Qt::PointingHandCursor);
        watch(label);
    }
}

void TVInfoAyuda::unlink(QLabel* label) {
    if (!m_links.remove(label)) return;
    label->removeEventFilter(this);
    label->unsetCursor();
}

void TVInfoAyuda::watch(QLabel* label) {
    if (m_watched.contains(label)) return;
    m_watched.insert(label);
    connect(label, &QObject::destroyed, this, [this, label] {
        m_watched.remove(label);
        m_llaves.remove(label);
        m_links.remove(label);
    });
}

QString TVInfoAyuda::pathOf(const QLabel* label) const { return m_links.value(label).path; }

QStringList TVInfoAyuda::keysOf(const QLabel* label) const { return m_llaves.value(label).keys; }

QStringList TVInfoAyuda::argumentsOf(const QLabel* label) const {
    const SClientDataSet* dataSet = m_link.DataSet();
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty()) return {};
    QStringList arguments;
    for (const QString& name : m_llaves.value(label).fields)
        arguments.append(dataSet->FieldByName(name)->AsString());
    return arguments;
}

void TVInfoAyuda::abrir(const QLabel* label) const {
    const QString path = pathOf(label);
    if (path.isEmpty()) return;
    // Each value is one argument of the program itself: no shell sees it.
    if (!QProcess::startDetached(path, argumentsOf(label)))
        throw EWidgetError(u"No se pudo iniciar el programa %1"_s.arg(path));
}

bool TVInfoAyuda::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (auto* label = qobject_cast<QLabel*>(watched); label && m_links.contains(label))
            abrir(label);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kit
