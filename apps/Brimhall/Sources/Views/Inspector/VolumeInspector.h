// The inspector of one volume: state and owner, capacity, file-system settings and storage pools; read-only.
#pragma once

#include "Models/StorageModel.h"

#include <QWidget>

class LanguageManager;

class VolumeInspector : public QWidget {
    Q_OBJECT
public:
    VolumeInspector(LanguageManager* lang, const XsanVolume& volume, QWidget* parent = nullptr);

    // The block size in whole kilobytes (truncated) followed by " KB".
    static QString blockSizeText(qint64 blockSize);
};
