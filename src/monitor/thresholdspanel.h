#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QSlider;
struct TThresholds;

// The resource monitor's panel: for memory, processor and disks a monitoring
// box and the medium and high thresholds as sliders from 0 to 100 %. The
// controls act on the live thresholds at once (the status evaluation reads
// them at every evaluation); writing monitor.ini is the owner's business when
// the panel is closed.
class TThresholdsPanel : public QWidget
{
    Q_OBJECT

public:
    // live must outlive the panel.
    explicit TThresholdsPanel(TThresholds *live, QWidget *parent = nullptr);

    // Puts the live thresholds into the controls (the labels follow the sliders).
    void LoadMonitorSettings();
    QGroupBox *MemoryGroup() const { return FGroups[Memory].Group; }

signals:
    // "Update display": every row's ball is to be evaluated again.
    void UpdateMonitorBtClicked();

private:
    enum TResource { Memory, Processor, Disk, ResourceCount };
    struct TGroup {
        QGroupBox *Group = nullptr;
        QCheckBox *Check = nullptr;
        QSlider *MTrack = nullptr;
        QSlider *HTrack = nullptr;
        QLabel *MLabel = nullptr;
        QLabel *HLabel = nullptr;
    };

    void BuildGroup(TResource resource, int top);
    QSlider *BuildRow(TGroup &g, const QString &name, int statImage, int top, QLabel **label);
    // The live fields of one resource.
    bool &CheckOf(TResource r) const;
    int &MediumOf(TResource r) const;
    int &HighOf(TResource r) const;

    TThresholds *FLive;
    TGroup FGroups[ResourceCount];
};
