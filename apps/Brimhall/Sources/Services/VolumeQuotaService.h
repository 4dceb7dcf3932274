// A volume's quotas as the store drives them: listed, set and cleared. The live one runs the quota tool as the
// signed-in session through QuotaService; a fake stands in for it in the store's tests.
#pragma once

#include "Models/QuotaModel.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

// Each operation raises what its QuotaService function raises, and is described there.
class VolumeQuotaService {
public:
    virtual ~VolumeQuotaService() = default;

    virtual QCoro::Task<QList<QuotaEntry>> list(QString volume) = 0;
    virtual QCoro::Task<void> set(QString volume, QuotaEntityKind kind, QString name, QString soft, QString hard,
                                  QString grace) = 0;
    virtual QCoro::Task<void> clear(QString volume, QuotaEntityKind kind, QString name) = 0;
};
