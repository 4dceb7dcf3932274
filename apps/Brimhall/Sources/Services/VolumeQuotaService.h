// A volume's quotas as the store drives them: listed, set and cleared. The live one runs the quota tool as the
// signed-in session by QuotaService's rules; a fake stands in for it in the store's tests. The store's parts get the
// writes only from an operation.
#pragma once

#include "Models/QuotaModel.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

// Each operation raises QuotaServiceError or the runner's errors; every tool run is limited to QuotaService::kTimeout.
class QuotaReads {
public:
    virtual ~QuotaReads() = default;

    // The volume's quotas in the tool's order: the JSON listing, or the text listing when that gives nothing or
    // fails. A RunnerError is that of the text listing's run only.
    virtual QCoro::Task<QList<QuotaEntry>> list(QString volume) = 0;
};

class QuotaWrites {
public:
    virtual ~QuotaWrites() = default;

    // Limits and grace are sent as typed, normalised: blank sizes become "0", a bare number of hours gets "h"; values
    // the tool would not read as a size or a period are refused before anything runs.
    virtual QCoro::Task<void> set(QString volume, QuotaEntityKind kind, QString name, QString soft, QString hard,
                                  QString grace) = 0;
    virtual QCoro::Task<void> clear(QString volume, QuotaEntityKind kind, QString name) = 0;
};

class VolumeQuotaService : public QuotaReads, public QuotaWrites {};
