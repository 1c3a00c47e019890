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
    return m_records[static_cast<size_t>(m_current)].error;
}

int SClientDataSet::ChangeCount() const {
    const auto pending = std::count_if(m_records.begin(), m_records.end(), [](const Record& r) {
        return r.status != TUpdateStatus::usUnmodified;
    });
    return static_cast<int>(pending + static_cast<qsizetype>(m_deleted.size()));
}

appserver::Delta SClientDataSet::buildDelta(std::vector<Record*>& sources) {
    appserver::Delta delta;
    for (const SField* field : std::as_const(m_dataFields)) {
        const appserver::FieldDef& column = m_columns.at(field->m_index);
        delta.fields.append({field->FieldName(), field->DataType(), field->Size(),
                             field->IsKey() || column.key, field->Required()});
    }
    auto pick = [this](const appserver::Row& values) {
        appserver::Row picked;
        picked.reserve(m_dataFields.size());
        for (const SField* field : std::as_const(m_dataFields))
            picked.append(values.at(field->m_index));
        return picked;
    };
    for (Record& record : m_records) {
        if (record.status == TUpdateStatus::usInserted) {
            delta.rows.append({appserver::ChangeKind::Insert, {}, pick(record.values)});
            sources.push_back(&record);
        } else if (record.status == TUpdateStatus::usModified) {
            delta.rows.append(
                {appserver::ChangeKind::Update, pick(record.original), pick(record.values)});
            sources.push_back(&record);
        }
    }
    for (Record& record : m_deleted) {
        delta.rows.append({appserver::ChangeKind::Delete, pick(record.original), {}});
        sources.push_back(&record);
    }
    return delta;
}

int SClientDataSet::ApplyUpdates(int maxErrors) {
    checkActive();
    CheckBrowseMode();
    std::vector<Record*> sources;
    const appserver::Delta delta = buildDelta(sources);
    if (delta.rows.isEmpty()) return 0;
    if (!m_remoteServer)
        throw EDatabaseError(
            u"%1: Falta la conexión con el servidor de aplicaciones"_s.arg(objectName()));
    const appserver::ApplyResult result =
        m_remoteServer->AppServer().applyUpdates(m_providerName, delta, maxErrors);

    std::vector<bool> refused(sources.size(), false);
    QStringList messages;
    for (const appserver::RowError& error : result.errors) {
        if (error.row < 0 || error.row >= static_cast<int>(sources.size())) continue;
        refused[static_cast<size_t>(error.row)] = true;
        sources[static_cast<size_t>(error.row)]->error = error.message;
        if (!messages.contains(error.message)) messages.append(error.message);
    }
    if (result.committed) {
        std::vector<const Record*> appliedDeletions;
        for (size_t i = 0; i < sources.size(); ++i) {
            if (refused[i]) continue;
            Record& record = *sources[i];
            if (record.status == TUpdateStatus::usDeleted) {
                appliedDeletions.push_back(&record);
                continue;
            }
            record.status = TUpdateStatus::usUnmodified;
            record.original.clear();
            record.error.clear();
        }
        std::erase_if(m_deleted, [&](const Record& r) {
            return std::find(appliedDeletions.begin(), appliedDeletions.end(), &r) !=
                   appliedDeletions.end();
        });
    }
    const int refusals = static_cast<int>(result.errors.size());
    if (!result.committed && refusals > 0) throw EReconcileError(messages.join(u'\n'));
    return refusals;
}

void SClientDataSet::CancelUpdates() {
    checkActive();
    if (Editing()) Cancel();
    std::erase_if(m_records, [](const Record& r) { return r.status == TUpdateStatus::usInserted; });
    for (Record& record : m_records) {
        if (record.status == TUpdateStatus::usModified) {
            record.values = std::move(record.original);
            record.original.clear();
            record.calcValid = false;
        }
        record.status = TUpdateStatus::usUnmodified;
        record.error.clear();
    }
    for (Record& record : m_deleted) {
        record.values = std::move(record.original);
        record.original.clear();
        record.status = TUpdateStatus::usUnmodified;
        record.error.clear();
        record.calcValid = false;
        m_records.push_back(std::move(record));
    }
    m_deleted.clear();
    m_indexes.clear();
    m_current = m_records.empty() ? -1 : std::clamp(m_current, 0, recordCountInternal() - 1);
    m_eof = m_bof = m_records.empty();
    calculateCurrent();
    notifyDataChange(nullptr);
}

}  // namespace kit
