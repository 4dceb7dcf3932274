// Edits of the simulated directory's records as tests plant them: a record's attribute set to given values.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace DirectoryRecordEdit {

// `records` with the attribute `attribute` of the record named `name` set to `values`.
inline QJsonArray withAttribute(QJsonArray records, const QString& name, const QString& attribute,
                                const QJsonArray& values) {
    for (qsizetype i = 0; i < records.size(); ++i) {
        QJsonObject record = records[i].toObject();
        if (record.value(QStringLiteral("name")).toString() != name)
            continue;
        QJsonObject attributes = record.value(QStringLiteral("attributes")).toObject();
        attributes.insert(attribute, values);
        record.insert(QStringLiteral("attributes"), attributes);
        records[i] = record;
    }
    return records;
}

} // namespace DirectoryRecordEdit
