// The change log: update statuses, ApplyUpdates and CancelUpdates.
#include <algorithm>

#include "KitError.h"
#include "SClientDataSet.h"
#include "SDCOMConnection.h"

using namespace Qt::StringLiterals;

namespace kit {

TUpdateStatus SClientDataSet::UpdateStatus() const {
    if (!Active() || m_current < 0) return TUpdateStatus::usUnmodified;
    return m_records[static_cast<size_t>(m_current)].status;
}

QString SClientDataSet::RecordError() const {
    if (!Active() || m_current < 0) return {};
    return recordError(m_records[static_cast<size_t>(m_current)]);
}

QString SClientDataSet::recordError(const Record& record) const {
    const auto error = m_errors.find(record.row);
    return error != m_errors.end() ? error->second : QString();
}

int SClientDataSet::ChangeCount() const {
    const auto pending = std::count_if(m_records.begin(), m_records.end(), [](const Record& r) {
        return r.status != TUpdateStatus::usUnmodified;
    });
    return static_cast<int>(pending + static_cast<qsizetype>(m_deleted.size()));
}

appserver::FieldDefs SClientDataSet::deltaFields() const {
    appserver::FieldDefs fields;
    for (const SField* field : std::as_const(m_dataFields)) {
        const appserver::FieldDef& column = m_columns.at(field->m_index);
        fields.append({field->FieldName(), field->DataType(), field->Size(),
                       field->IsKey() || column.key, field->Required()});
    }
    return fields;
}

appserver::Row SClientDataSet::pickData(const appserver::Row& values) const {
    appserver::Row picked;
    picked.reserve(m_dataFields.size());
    for (const SField* field : std::as_const(m_dataFields))
        picked.append(values.at(field->m_index));
    return picked;
}

appserver::Delta SClientDataSet::buildDelta(std::vector<Record*>& sources, const Record* only) {
    appserver::Delta delta;
    delta.fields = deltaFields();
    const auto current = [this](const Record& record) {
        return pickData(m_store->values(record.row));
    };
    const auto original = [this](const Record& record) {
        return pickData(m_originals.at(record.row));
    };
    for (Record& record : m_records) {
        if (only && &record != only) continue;
        if (record.status == TUpdateStatus::usInserted) {
            delta.rows.append({appserver::ChangeKind::Insert, {}, current(record)});
            sources.push_back(&record);
        } else if (record.status == TUpdateStatus::usModified) {
            delta.rows.append({appserver::ChangeKind::Update, original(record), current(record)});
            sources.push_back(&record);
        }
    }
    for (Record& record : m_deleted) {
        if (only && &record != only) continue;
        delta.rows.append({appserver::ChangeKind::Delete, original(record), {}});
        sources.push_back(&record);
    }
    return delta;
}

int SClientDataSet::ApplyUpdates(int maxErrors) {
    checkActive();
    CheckBrowseMode();
    return applyRecords(maxErrors, nullptr);
}

// A save sends only its own record: a change refused earlier stays pending with its error
// and never takes another record's save down with it.
void SClientDataSet::applyPosted() {
    const auto posted = static_cast<size_t>(m_current);
    try {
        applyRecords(0, &m_records[posted]);
    } catch (const EReconcileError&) {
        if (!OnReconcileError || !m_records[posted].conflict) throw;
        const QString refusal = recordError(m_records[posted]);
        m_changeDropped = false;
        OnReconcileError(*this);
        if (std::exchange(m_changeDropped, false))
            throw EReconcileError(
                u"Se descartaron sus cambios: el registro quedó como está en el servidor"_s);
        if (HasConflict() || !RecordError().isEmpty())
            throw EReconcileError(RecordError().isEmpty() ? refusal : RecordError());
    }
}

int SClientDataSet::applyRecords(int maxErrors, const Record* only) {
    std::vector<Record*> sources;
    const appserver::Delta delta = buildDelta(sources, only);
    if (delta.rows.isEmpty()) return 0;
    if (!m_remoteServer)
        throw EDatabaseError(
            u"%1: Falta la conexión con el servidor de aplicaciones"_s.arg(objectName()));
    const appserver::ApplyResult result =
        m_remoteServer->AppServer().applyUpdates(m_providerName, delta, maxErrors);

    std::vector<bool> refused(sources.size(), false);
    QStringList messages, details;
    for (const appserver::RowError& error : result.errors) {
        if (error.row < 0 || error.row >= static_cast<int>(sources.size())) continue;
        refused[static_cast<size_t>(error.row)] = true;
        Record& source = *sources[static_cast<size_t>(error.row)];
        const QString message = refusalText(error);
        m_errors[source.row] = message;
        source.conflict = error.conflict;
        if (!messages.contains(message)) messages.append(message);
        if (!error.detail.isEmpty() && !details.contains(error.detail))
            details.append(error.detail);
    }
    if (result.committed) {
        std::vector<const Record*> appliedDeletions;
        for (size_t i = 0; i < sources.size(); ++i) {
            if (refused[i]) continue;
            Record& record = *sources[i];
            m_originals.erase(record.row);
            m_errors.erase(record.row);
            if (record.status == TUpdateStatus::usDeleted) {
                appliedDeletions.push_back(&record);
                continue;
            }
            record.status = TUpdateStatus::usUnmodified;
            record.conflict = false;
        }
        std::erase_if(m_deleted, [&](const Record& r) {
            return std::find(appliedDeletions.begin(), appliedDeletions.end(), &r) !=
                   appliedDeletions.end();
        });
    }
    const int refusals = static_cast<int>(result.errors.size());
    if (!result.committed && refusals > 0)
        throw EReconcileError(messages.join(u'\n'), details.join(u'\n'));
    return refusals;
}

// A value the server found missing is named as the user knows the field, as the dataset's
// own check of a required field does.
QString SClientDataSet::refusalText(const appserver::RowError& error) const {
    if (const SField* field =
            error.missingField.isEmpty() ? nullptr : FindField(error.missingField))
        return u"El campo '%1' debe tener un valor"_s.arg(field->DisplayLabel());
    return error.message;
}

namespace {

// Equal as the user sees them: fixed text is blank-padded by the server.
bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString().trimmed() == b.toString().trimmed();
    return a == b;
}

}  // namespace

bool SClientDataSet::HasConflict() const {
    if (!Active() || m_current < 0 || Editing()) return false;
    const Record& record = m_records[static_cast<size_t>(m_current)];
    return record.conflict && record.status != TUpdateStatus::usUnmodified;
}

SClientDataSet::TReconcile SClientDataSet::ReconcileInfo() {
    if (!HasConflict())
        throw EDatabaseError(
            u"%1: El registro actual no tiene cambios rechazados que conciliar"_s.arg(
                objectName()));
    if (!m_remoteServer)
        throw EDatabaseError(
            u"%1: Falta la conexión con el servidor de aplicaciones"_s.arg(objectName()));
    const Record& record = m_records[static_cast<size_t>(m_current)];
    TReconcile info;
    for (const SField* field : std::as_const(m_dataFields)) info.fields.append(field->FieldName());
    const appserver::Row values = m_store->values(record.row);
    info.mine = pickData(values);
    const appserver::Row& key =
        record.status == TUpdateStatus::usInserted ? values : m_originals.at(record.row);
    info.theirs =
        m_remoteServer->AppServer().currentRow(m_providerName, deltaFields(), pickData(key));
    for (qsizetype i = 0; i < info.fields.size(); ++i) {
        const QVariant& mine = info.mine.at(i);
        const QVariant theirs = info.theirs ? info.theirs->at(i) : QVariant();
        if (!info.theirs || !sameValue(mine, theirs)) info.differing.append(info.fields.at(i));
    }
    return info;
}

// Only the fields the user changed go over the server's row; the others take its values.
int SClientDataSet::KeepMyChanges(const TReconcile& info) {
    if (!HasConflict()) return 0;
    Record& record = m_records[static_cast<size_t>(m_current)];
    appserver::Row values = m_store->values(record.row);
    if (info.theirs && record.status == TUpdateStatus::usModified) {
        const appserver::Row read = m_originals.at(record.row);
        appserver::Row original = values;
        for (qsizetype i = 0; i < m_dataFields.size(); ++i) {
            const int column = m_dataFields.at(i)->m_index;
            if (sameValue(values.at(column), read.at(column))) values[column] = info.theirs->at(i);
            original[column] = info.theirs->at(i);
        }
        m_store->setValues(record.row, values);
        m_originals[record.row] = std::move(original);
    } else if (info.theirs) {
        appserver::Row original = values;
        for (qsizetype i = 0; i < m_dataFields.size(); ++i)
            original[m_dataFields.at(i)->m_index] = info.theirs->at(i);
        m_originals[record.row] = std::move(original);
        record.status = TUpdateStatus::usModified;
    } else {
        m_originals.erase(record.row);
        record.status = TUpdateStatus::usInserted;
    }
    record.conflict = false;
    record.calcValid = false;
    const int refusals = applyRecords(-1, &record);
    calculateCurrent();
    notifyDataChange(nullptr);
    return refusals;
}

void SClientDataSet::TakeServerValues(const TReconcile& info) {
    if (!HasConflict()) return;
    Record& record = m_records[static_cast<size_t>(m_current)];
    if (info.theirs) {
        for (qsizetype i = 0; i < m_dataFields.size(); ++i)
            m_store->setValue(record.row, m_dataFields.at(i)->m_index, info.theirs->at(i));
        m_originals.erase(record.row);
        m_errors.erase(record.row);
        record.status = TUpdateStatus::usUnmodified;
        record.conflict = false;
        record.calcValid = false;
    } else {
        m_originals.erase(record.row);
        m_errors.erase(record.row);
        m_records.erase(m_records.begin() + m_current);
        m_current = std::min(m_current, recordCountInternal() - 1);
        m_eof = m_bof = m_records.empty();
    }
    m_changeDropped = true;
    dropIndexes();
    calculateCurrent();
    notifyDataChange(nullptr);
}

void SClientDataSet::CancelUpdates() {
    checkActive();
    if (Editing()) Cancel();
    std::erase_if(m_records, [](const Record& r) { return r.status == TUpdateStatus::usInserted; });
    const auto restore = [this](Record& record) {
        const auto original = m_originals.find(record.row);
        if (original != m_originals.end()) {
            m_store->setValues(record.row, original->second);
            m_originals.erase(original);
            record.calcValid = false;
        }
        record.status = TUpdateStatus::usUnmodified;
        record.conflict = false;
    };
    for (Record& record : m_records) restore(record);
    for (Record& record : m_deleted) {
        restore(record);
        m_records.push_back(record);
    }
    m_deleted.clear();
    m_errors.clear();
    dropIndexes();
    m_current = m_records.empty() ? -1 : std::clamp(m_current, 0, recordCountInternal() - 1);
    m_eof = m_bof = m_records.empty();
    calculateCurrent();
    notifyDataChange(nullptr);
}

}  // namespace kit
